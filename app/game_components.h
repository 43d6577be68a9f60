#pragma once

#include "platform/component_type.h"

namespace hauler {

// The engine's components and the game's, under their scene-file names.
void registerAllComponents(ComponentRegistry& registry);

}  // namespace hauler
