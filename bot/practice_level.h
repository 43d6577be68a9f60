#pragma once
// The autopilot's practice level, built in code: ground, a truck, a route of
// checkpoint volumes with a right turn, a gate, a turn announcement and a
// finish volume, and a few solid posts beside the road. Shared by the
// autopilot's tests and the benchmarks.

#include "bot/truck_rig.h"

namespace hauler {

class World;

struct PracticeLevel {
  static constexpr const char* kScene = "AutopilotPractice";
  // Builds the scene into the world (use as a scene builder).
  static void build(World& world, TruckClass truck = TruckClass::Small);
};

}  // namespace hauler
