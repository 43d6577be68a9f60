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
class SoundPlayer;

enum class CameraView { Chase, Cab, TopDown };

// The view the player picked for the drive camera, kept on the camera
// object so every truck of the scene uses it; `next()` (an on-screen button,
// or the camera key) steps chase, cab, top-down. It starts at the stored
// camera option, and a pick is stored there.
class CameraViewSwitch : public Component {
 public:
  static void describe(TypeBuilder<CameraViewSwitch>& t);
  void onCreated() override;
  void next();

  CameraView view = CameraView::Chase;
};

// Follows the truck it sits on with a camera object (its `camera`, or the
// first live Camera of the scene). In the chase view it sits behind at
// `distance` and above at `height` (as the game's calls set them), easing
// toward that place each frame: its heading swings after the truck's so a
// turn shows the side ahead, it looks a little ahead of the truck, it is
// pulled in front of anything solid between it and the truck, and it keeps
// the whole rig (the truck's body and what it tows) filling `frameShare` of
// the view's height by its field of view. The cab and top-down views are
// picked with a CameraViewSwitch on the camera object.
class ChaseCameraConfig : public Component {
 public:
  static void describe(TypeBuilder<ChaseCameraConfig>& t);

  float distance = 12;
  float height = 4;
  float smoothing = 4;  // per second: how fast the camera closes the gap
  float frameShare = 0.35f;
  Ref<SceneObject> camera;

  // Puts the camera at the current distance and height at once instead of
  // easing toward them.
  void apply();
  [[nodiscard]] int appliedCount() const { return applied_; }

  void onFrame() override;

 private:
  struct Rig {
    Vec3 centre;   // world, middle of the rig at half its height
    float length;  // front to back, m
    float height;  // ground to top, m
    float frontZ;  // the body's front, along the truck's axis from its origin
    float topY;    // the body's top above its origin
  };
  [[nodiscard]] SceneObject* cameraObject() const;
  [[nodiscard]] Rig rig() const;
  [[nodiscard]] CameraView view(const SceneObject& cam) const;
  void place(SceneObject& cam, float blend);
  void placeChase(SceneObject& cam, const Rig& r, float blend);
  [[nodiscard]] Vec3 clearOfSolids(Vec3 aim, Vec3 goal) const;

  int applied_ = 0;
  Vec3 heading_;  // the chase view's eased heading, flat
};

// A value type with defaults; the controller carries it as scene fields.
struct VehicleTuning {
  float mass = 3000;              // kg
  float engineForce = 9000;       // N at the wheels in first gear at peak torque, shared by the driven wheels
  float brakeForce = 300;         // N per wheel
  float handBrakeForce = 600;     // N per rear wheel
  float maxSteerDegrees = 30;     // lock at walking pace
  float steerAtTopSpeed = 0.35f;  // share of the lock left at top speed
  float steerRampSeconds = 0.3f;  // centre to full lock from a key or button
  float maxSpeed = 25;            // m/s: the governor cuts the engine above it
  float wheelRadius = 0.5f;
  float wheelBase = 4;  // front to rear axle
  float trackWidth = 2.2f;
  float axleZ = 0;                // centre between the axles, along the object's Z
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
  // Optional: the engine's loop, whose pitch follows the revs, and a hiss
  // played when the brake goes on hard at speed.
  Ref<SoundPlayer> engineSound;
  Ref<SoundPlayer> brakeSound;
  // Optional: a thud when the truck's body strikes something solid at more
  // than walking pace (the ground the wheels roll on never does).
  Ref<SoundPlayer> impactSound;

  void onFixedStep() override;
  void onCollisionBegin(SceneObject& other) override;

  // The engine's revolutions a minute at idle and at the governor.
  static constexpr float kIdleRpm = 650, kGovernedRpm = 2300;
  // The engine loop's pitch at idle and at the governor.
  static constexpr float kIdlePitch = 0.8f, kGovernedPitch = 1.9f;
  [[nodiscard]] static float enginePitch(float rpm);

  static constexpr const char* kSteerAxis = "Horizontal";
  static constexpr const char* kThrottleAxis = "Vertical";
  static constexpr const char* kHandBrakeKey = "Space";

 private:
  void playSounds();

  VehicleControls controls_;
  bool braking_ = false;
  float approachSpeed_ = 0;  // before this step's contacts slowed it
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
