#pragma once
#include "platform/component_type.h"

namespace hauler {

// The autopilot's own components (the hit counter an autoplay run puts on the truck).
void registerBotComponents(ComponentRegistry& registry);

}  // namespace hauler
