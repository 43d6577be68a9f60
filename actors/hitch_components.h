#pragma once

#include "platform/component_type.h"

namespace hauler {

// Registers the trailer and tanker hitches of the city and offroad trucks.
void registerHitchComponents(ComponentRegistry& registry);

}  // namespace hauler
