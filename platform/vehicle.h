#pragma once
// The vehicle package as the game sees it: chase camera settings, the drive
// controller's enabled flag and on-screen pedals. The physics backend drives
// the vehicle from this data.

#include "platform/component.h"
#include "platform/ref.h"

namespace hauler {

class ChaseCameraConfig : public Component {
 public:
  static void describe(TypeBuilder<ChaseCameraConfig>& t);

  float distance = 12;
  float height = 4;
  // Makes the current distance and height take effect at once instead of
  // easing toward them.
  void apply() { ++applied_; }
  [[nodiscard]] int appliedCount() const { return applied_; }

 private:
  int applied_ = 0;
};

struct VehicleTuning {
  float mass = 3000;          // kg
  float engineForce = 9000;   // N at full throttle
  float brakeForce = 300;     // per wheel
  float maxSteerDegrees = 30;
  float wheelRadius = 0.5f;
  float wheelBase = 4;        // front to rear axle
  float trackWidth = 2.2f;
  float suspensionRest = 0.4f;
  float suspensionStiffness = 40;
};

// Reads steering, throttle, brake and hand brake while enabled; a disabled
// controller applies no engine force.
class VehicleDriveController : public Component {
 public:
  static void describe(TypeBuilder<VehicleDriveController>& t);
  VehicleTuning tuning;
};

enum class Pedal { Gas, Brake, HandBrake, SteerLeft, SteerRight };

class PedalButton : public Component {
 public:
  static void describe(TypeBuilder<PedalButton>& t);
  void press() { pressing = true; }
  void release() { pressing = false; }

  Pedal pedal = Pedal::Gas;
  bool pressing = false;
};

}  // namespace hauler
