#pragma once

#include "platform/component_type.h"

namespace hauler {

// Registers the component classes of the city and offroad missions under their scene-file names.
void registerMissionComponents(ComponentRegistry& registry);

}  // namespace hauler
