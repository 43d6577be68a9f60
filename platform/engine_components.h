#pragma once

#include "platform/component_type.h"

namespace hauler {

// Registers every component class of the engine (sound, physics, UI,
// rendering, animation, vehicle, path mover, timed removal) under its scene-file name.
void registerEngineComponents(ComponentRegistry& registry);

}  // namespace hauler
