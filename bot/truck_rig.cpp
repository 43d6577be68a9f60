/*
 * Turns a row of the class table into controller tuning and a complete truck object, taking body
 * mass, chassis box and tuning from the same row so that they agree.
 */
#include "bot/truck_rig.h"

#include "platform/physics.h"
#include "platform/world.h"

namespace hauler {

// The enum's value is the row index, so both must keep the same order.
const TruckClassData& truckClassData(TruckClass c) { return kTruckClasses[static_cast<int>(c)]; }

VehicleTuning truckTuning(TruckClass c) {
  const TruckClassData& d = truckClassData(c);
  VehicleTuning t;
  t.mass = d.mass;
  t.engineForce = d.engineForce;
  t.brakeForce = d.brakeForce;
  t.handBrakeForce = d.brakeForce * 2;
  t.maxSteerDegrees = d.maxSteerDegrees;
  t.maxSpeed = d.maxSpeed;
  t.wheelBase = d.wheelBase;
  // Sets the wheels 0.1 inside each chassis side: a width of 2.2 gives a track of 2.0.
  t.trackWidth = d.chassisSize.x - 0.2f;
  t.wheelRadius = 0.5f;
  t.connectionHeight = 0.9f;
  t.suspensionRest = 0.5f;
  return t;
}

SceneObject& buildTruck(World& world, const std::string& name, TruckClass c, Vec3 position, float yawDegrees) {
  const TruckClassData& d = truckClassData(c);
  const VehicleTuning tuning = truckTuning(c);
  SceneObject& truck = world.create(name);
  truck.setTag("Player");
  truck.setPosition(position);
  truck.setEuler({0, yawDegrees, 0});
  truck.add<PhysicsBody>([&](PhysicsBody& b) { b.mass = d.mass; });
  // The chassis rides above the wheels: its bottom clears the ground by
  // about half a wheel when the springs are loaded.
  truck.add<BoxCollider>([&](BoxCollider& b) {
    b.size = d.chassisSize;
    b.center = {0, 0.9f + d.chassisSize.y * 0.5f, 0};
  });
  // Assigns only the tuning base; the controller's other fields keep their values.
  truck.add<VehicleDriveController>([&](VehicleDriveController& v) { static_cast<VehicleTuning&>(v) = tuning; });
  truck.add<ChaseCameraConfig>();
  return truck;
}

}  // namespace hauler
