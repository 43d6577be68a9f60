#pragma once
// The vehicle package as the game sees it: the chase camera, the drive
// controller and the on-screen pedals. The physics backend drives the
// vehicle from the controller's tuning and controls.
//
// Input the drive controller reads while enabled (the desktop front-end and
// the autopilot fill them):
//   axis "Horizontal"  steering, -1 full left .. +1 full right
//   axis "Vertical"    +1 full throttle .. -1 full brake (reverse once stopped)
//   key  "Space"       hand brake (rear wheels)
// and the pressing flags of its `pedals`, which add to the axes.

#include <vector>

#include "platform/component.h"
#include "platform/math.h"
#include "platform/ref.h"

namespace hauler {

class SceneObject;

// Follows the truck it sits on with a camera object (its `camera`, or the
// first live Camera of the scene), behind at `distance` and above at
// `height`, easing toward that place each frame.
class ChaseCameraConfig : public Component {
 public:
  static void describe(TypeBuilder<ChaseCameraConfig>& t);

  float distance = 12;
  float height = 4;
  float smoothing = 4;  // per second: how fast the camera closes the gap
  Ref<SceneObject> camera;

  // Puts the camera at the current distance and height at once instead of
  // easing toward them.
  void apply();
  [[nodiscard]] int appliedCount() const { return applied_; }

  void onFrame() override;

 private:
  [[nodiscard]] SceneObject* cameraObject() const;
  void place(SceneObject& cam, float blend) const;

  int applied_ = 0;
};

// A value type with defaults; the controller carries it as scene fields.
struct VehicleTuning {
  float mass = 3000;          // kg
  float engineForce = 9000;   // N at the wheels in first gear at peak torque, shared by the driven wheels
  float brakeForce = 300;     // N per wheel
  float handBrakeForce = 600; // N per rear wheel
  float maxSteerDegrees = 30; // lock at walking pace
  float steerAtTopSpeed = 0.35f;   // share of the lock left at top speed
  float steerRampSeconds = 0.3f;   // centre to full lock from a key or button
  float maxSpeed = 25;        // m/s: the governor cuts the engine above it
  float wheelRadius = 0.5f;
  float wheelBase = 4;        // front to rear axle
  float trackWidth = 2.2f;
  float axleZ = 0;            // centre between the axles, along the object's Z
  float connectionHeight = 0.6f;  // suspension tops, above the object's origin
  float suspensionRest = 0.4f;
  float suspensionStiffness = 40;
  float dampingCompression = 4.4f;
  float dampingRelaxation = 2.3f;
  float frictionSlip = 2.0f;
  float rollInfluence = 0.1f;
};

// What the controller asks of the vehicle this step, in [-1, 1] / [0, 1].
struct VehicleControls {
  float steer = 0;
  float throttle = 0;
  float brake = 0;
  bool handBrake = false;
};

enum class Pedal { Gas, Brake, HandBrake, SteerLeft, SteerRight };
class PedalButton;

// Reads steering, throttle, brake and hand brake every fixed step while
// enabled; a disabled controller applies no engine force.
class VehicleDriveController : public Component, public VehicleTuning {
 public:
  static constexpr PhysicsRole kPhysicsRole = PhysicsRole::Vehicle;
  static void describe(TypeBuilder<VehicleDriveController>& t);

  [[nodiscard]] const VehicleTuning& tuning() const { return *this; }
  // Zero while the controller is not live.
  [[nodiscard]] VehicleControls controls() const { return live() ? controls_ : VehicleControls{}; }
  // Written by the backend after each step: the speed along the truck's
  // forward axis (m/s), the engine's revolutions a minute and the gear
  // (-1 reverse, 0 neutral, 1 and up forward) and the eased steering.
  float forwardSpeed = 0;
  float engineRpm = 0;
  int gear = 0;
  float steerDegrees = 0;  // the front wheels' angle, + to the right

  std::vector<Ref<PedalButton>> pedals;

  void onFixedStep() override;

  static constexpr const char* kSteerAxis = "Horizontal";
  static constexpr const char* kThrottleAxis = "Vertical";
  static constexpr const char* kHandBrakeKey = "Space";

 private:
  VehicleControls controls_;
};

class PedalButton : public Component {
 public:
  static void describe(TypeBuilder<PedalButton>& t);
  void press() { pressing = true; }
  void release() { pressing = false; }

  Pedal pedal = Pedal::Gas;
  bool pressing = false;
};

}  // namespace hauler
