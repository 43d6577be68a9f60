#pragma once
// A truck's vehicle model: Bullet's raycast vehicle on the truck's chassis
// body, tuned from its VehicleDriveController and driven by the controls
// the controller read this step. Engine-internal (it shows Bullet types);
// the game reaches it only through the controller.

#include <memory>

#include <btBulletDynamicsCommon.h>

#include "platform/vehicle.h"

namespace hauler {

class VehicleModel {
 public:
  // The chassis must already be in the world; it stays owned by the caller.
  VehicleModel(btDiscreteDynamicsWorld& world, btRigidBody& chassis, const VehicleTuning& tuning);
  ~VehicleModel();
  VehicleModel(const VehicleModel&) = delete;
  VehicleModel& operator=(const VehicleModel&) = delete;

  [[nodiscard]] bool tunedAs(const VehicleTuning& tuning) const;
  // Forces for the next step; a kinematic chassis takes no part (the
  // solver cannot push a body of infinite mass).
  void drive(const VehicleControls& controls, bool live);
  void setSimulated(bool simulated);
  // Along the chassis' forward axis, m/s.
  [[nodiscard]] float forwardSpeed() const;

 private:
  class Raycaster;

  btDiscreteDynamicsWorld& world_;
  btRigidBody& chassis_;
  VehicleTuning tuning_;
  std::unique_ptr<Raycaster> raycaster_;
  std::unique_ptr<btRaycastVehicle> vehicle_;
  bool simulated_ = true;
};

}  // namespace hauler
