#pragma once
// The straight, physics-free movement step shared by the scripted movers.

#include <cstdint>

#include "platform/scene_object.h"

namespace hauler {

// Moves `self` toward `target` by at most `step` world units (landing
// exactly on it when the step covers the rest), turns it to face the
// target, and tells whether it is then within `arrivalRadius` of it.
bool stepTowards(SceneObject& self, const SceneObject& target, float step, std::int32_t arrivalRadius);

}  // namespace hauler
