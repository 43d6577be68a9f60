#pragma once
// A truck's vehicle model: Bullet's raycast vehicle on the truck's chassis
// body, tuned from its VehicleDriveController and driven by the controls
// the controller read this step. Engine-internal (it shows Bullet types);
// the game reaches it only through the controller.

#include <btBulletDynamicsCommon.h>

#include <memory>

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
  // Forces for the next step of dt seconds: the steering eases toward the
  // asked angle, the gearbox picks its gear and the engine's force follows
  // its revs. A kinematic chassis takes no part (the solver cannot push a
  // body of infinite mass).
  void drive(const VehicleControls& controls, bool live, float dt);
  void setSimulated(bool simulated);
  // Along the chassis' forward axis, m/s.
  [[nodiscard]] float forwardSpeed() const;
  [[nodiscard]] float engineRpm() const { return rpm_; }
  [[nodiscard]] int gear() const { return gear_; }
  // Speed, revs and gear into the controller, for the game and the screen.
  void report(VehicleDriveController& controller) const;

  // The automatic gearbox: forward gears, each reaching this share of top
  // speed at the governed revs.
  static constexpr float kGearTopShare[] = {0.2f, 0.36f, 0.55f, 0.77f, 1.0f};
  static constexpr int kGearCount = sizeof kGearTopShare / sizeof kGearTopShare[0];
  static constexpr float kIdleRpm = VehicleDriveController::kIdleRpm;
  static constexpr float kGovernedRpm = VehicleDriveController::kGovernedRpm;

 private:
  class Raycaster;

  [[nodiscard]] float steerAngle(float asked, float speed, float dt);
  [[nodiscard]] float engineForce(const VehicleControls& c, float speed, float dt);

  btDiscreteDynamicsWorld& world_;
  btRigidBody& chassis_;
  VehicleTuning tuning_;
  std::unique_ptr<Raycaster> raycaster_;
  std::unique_ptr<btRaycastVehicle> vehicle_;
  bool simulated_ = true;
  float steer_ = 0;  // -1 .. 1 of the lock, eased
  int gear_ = 0;     // -1 reverse, 0 neutral, 1 .. kGearCount
  float rpm_ = kIdleRpm;
  float shiftLeft_ = 0;  // seconds without drive while a gear changes
};

}  // namespace hauler
