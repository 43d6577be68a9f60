#include "platform/vehicle.h"

#include <algorithm>
#include <cmath>

#include "platform/rendering.h"
#include "platform/world.h"

namespace hauler {

void ChaseCameraConfig::describe(TypeBuilder<ChaseCameraConfig>& t) {
  t.field("distance", &ChaseCameraConfig::distance)
      .field("height", &ChaseCameraConfig::height)
      .field("smoothing", &ChaseCameraConfig::smoothing)
      .field("camera", &ChaseCameraConfig::camera)
      .method("apply", &ChaseCameraConfig::apply);
}

SceneObject* ChaseCameraConfig::cameraObject() const {
  if (SceneObject* c = camera.get()) return c;
  auto* cam = world().findFirst<Camera>();
  return cam ? &cam->object() : nullptr;
}

// Behind the truck along its flattened forward axis, so a truck on a slope
// or rolling does not swing the camera into the ground.
void ChaseCameraConfig::place(SceneObject& cam, float blend) const {
  const SceneObject& truck = object();
  Vec3 back = truck.forward();
  back.y = 0;
  back = back.normalized();
  if (back.length() == 0) back = {0, 0, 1};
  const Vec3 goal = truck.position() - back * distance + Vec3{0, height, 0};
  const Vec3 from = cam.position();
  cam.setPosition(from + (goal - from) * blend);
  cam.lookAt(truck.position() + Vec3{0, height * 0.25f, 0});
}

void ChaseCameraConfig::apply() {
  ++applied_;
  if (!object().activeInScene()) return;
  if (SceneObject* cam = cameraObject()) place(*cam, 1);
}

void ChaseCameraConfig::onFrame() {
  SceneObject* cam = cameraObject();
  if (!cam) return;
  // Frame-rate independent easing: the same gap closes in the same time at
  // any frame rate.
  const float blend = 1 - std::exp(-std::max(0.0f, smoothing) * world().clock().deltaTime());
  place(*cam, blend);
}

void VehicleDriveController::describe(TypeBuilder<VehicleDriveController>& t) {
  t.field("mass", &VehicleTuning::mass)
      .field("engineForce", &VehicleTuning::engineForce)
      .field("brakeForce", &VehicleTuning::brakeForce)
      .field("handBrakeForce", &VehicleTuning::handBrakeForce)
      .field("maxSteerDegrees", &VehicleTuning::maxSteerDegrees)
      .field("steerAtTopSpeed", &VehicleTuning::steerAtTopSpeed)
      .field("steerRampSeconds", &VehicleTuning::steerRampSeconds)
      .field("maxSpeed", &VehicleTuning::maxSpeed)
      .field("wheelRadius", &VehicleTuning::wheelRadius)
      .field("wheelBase", &VehicleTuning::wheelBase)
      .field("trackWidth", &VehicleTuning::trackWidth)
      .field("axleZ", &VehicleTuning::axleZ)
      .field("connectionHeight", &VehicleTuning::connectionHeight)
      .field("suspensionRest", &VehicleTuning::suspensionRest)
      .field("suspensionStiffness", &VehicleTuning::suspensionStiffness)
      .field("dampingCompression", &VehicleTuning::dampingCompression)
      .field("dampingRelaxation", &VehicleTuning::dampingRelaxation)
      .field("frictionSlip", &VehicleTuning::frictionSlip)
      .field("rollInfluence", &VehicleTuning::rollInfluence)
      .field("pedals", &VehicleDriveController::pedals);
}

void VehicleDriveController::onFixedStep() {
  const InputState& in = world().input();
  float steer = in.axis(kSteerAxis);
  float pedal = in.axis(kThrottleAxis);
  bool handBrake = in.held(kHandBrakeKey);
  for (const auto& ref : pedals) {
    const PedalButton* p = ref.get();
    if (!p || !p->pressing) continue;
    switch (p->pedal) {
      case Pedal::Gas: pedal += 1; break;
      case Pedal::Brake: pedal -= 1; break;
      case Pedal::HandBrake: handBrake = true; break;
      case Pedal::SteerLeft: steer -= 1; break;
      case Pedal::SteerRight: steer += 1; break;
    }
  }
  steer = std::clamp(steer, -1.0f, 1.0f);
  pedal = std::clamp(pedal, -1.0f, 1.0f);
  controls_ = {};
  controls_.steer = steer;
  controls_.handBrake = handBrake;
  // Backward on the pedal brakes while rolling forward and reverses once
  // (nearly) stopped, as the on-screen brake pedal does.
  if (pedal >= 0 || forwardSpeed < 0.5f) controls_.throttle = pedal;
  else controls_.brake = -pedal;
}

void PedalButton::describe(TypeBuilder<PedalButton>& t) {
  t.field("pedal", &PedalButton::pedal)
      .field("pressing", &PedalButton::pressing)
      .method("press", &PedalButton::press)
      .method("release", &PedalButton::release);
}

}  // namespace hauler
