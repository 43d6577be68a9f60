#pragma once

#include "platform/component_type.h"

namespace hauler {

// Registers the component classes of the game services under their scene-file names.
void registerServiceComponents(ComponentRegistry& registry);

}  // namespace hauler
