#pragma once
// Builds a drivable truck in code: a body, a chassis box, the drive
// controller tuned for its class and the chase camera. Test levels, the
// autopilot's own checks and the benchmarks share it; the game's scenes
// carry the same components authored in their files.

#include <string>

#include "platform/math.h"
#include "platform/vehicle.h"

namespace hauler {

class SceneObject;
class World;

enum class TruckClass { Small, Big, Tanker };

struct TruckClassData {
  float mass;
  float engineForce;
  float brakeForce;
  float maxSteerDegrees;
  float maxSpeed;
  float wheelBase;
  Vec3 chassisSize;  // the body box, whose bottom sits above the wheels' lowest point
};

// One row per class, as the level scenes author them (docs/vehicle_table.md
// has what they measure): heavier classes are longer, slower and need more
// power; brakes per wheel of about 1.6 N per kg stop each from 50 km/h in
// about 15 m.
inline constexpr TruckClassData kTruckClasses[] = {
    {3000, 13000, 4800, 40, 25, 3.4f, {2.2f, 1.4f, 5.5f}},
    {9000, 37000, 14400, 40, 22.2f, 4.4f, {2.5f, 1.8f, 8.5f}},
    {12000, 50000, 19200, 44, 20.8f, 4.8f, {2.5f, 2.0f, 10.0f}},
};

[[nodiscard]] const TruckClassData& truckClassData(TruckClass c);
// The driving tuning of a class.
[[nodiscard]] VehicleTuning truckTuning(TruckClass c);

// A truck named `name`, tagged "Player", standing on ground at `position`
// (its origin is at ground level), facing `yawDegrees`.
SceneObject& buildTruck(World& world, const std::string& name, TruckClass c, Vec3 position, float yawDegrees = 0);

}  // namespace hauler
