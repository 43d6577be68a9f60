#pragma once
#include "platform/component_type.h"

namespace hauler {

// The autopilot's own components (its practice route).
void registerBotComponents(ComponentRegistry& registry);

}  // namespace hauler
