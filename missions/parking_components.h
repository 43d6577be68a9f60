#pragma once

#include "platform/component_type.h"

namespace hauler {

// Registers the component classes of the parking levels under their scene-file names.
void registerParkingComponents(ComponentRegistry& registry);

}  // namespace hauler
