/*
 * Turns player input into vehicle controls and places the camera that follows the truck. In each
 * fixed step the drive controller merges axes, the hand brake key and on-screen pedals into one
 * set of controls, then sets the sounds from them. Once a frame the camera code measures the truck
 * with whatever it tows, asks the switch on the camera object which view is wanted, and moves the
 * camera by a blend factor, where 1 means jump straight there. The chosen view lives in the stored
 * options, so it is read back when the switch is created.
 */
#include "platform/vehicle.h"

#include <algorithm>
#include <cmath>

#include "platform/audio.h"
#include "platform/game_options.h"
#include "platform/physics.h"
#include "platform/rendering.h"
#include "platform/world.h"

namespace hauler {

namespace {

constexpr float kMinFov = 18, kMaxFov = 70;
constexpr float kCabFov = 65, kTopFov = 50;
constexpr float kSolidMargin = 0.6f;     // m kept between the camera and a wall it is pulled in front of
constexpr float kAboveTruck = 1.0f;      // m: the chase camera never drops below the truck's origin plus this
// Multiplies the blend: at a blend of 0.1 the position closes 10% of its gap and the heading 6%.
constexpr float kHeadingLag = 0.6f;      // the heading eases this much slower than the position
constexpr float kLookAheadShare = 0.2f;  // of the rig's length, ahead of its centre

// The truck's direction on the ground plane. A truck pointing straight up or down has none, so +Z
// stands in and callers can rely on a vector that is not zero.
Vec3 flatForward(const SceneObject& o) {
  Vec3 f = o.forward();
  f.y = 0;
  f = f.normalized();
  return f.length() == 0 ? Vec3{0, 0, 1} : f;
}

}  // namespace

void CameraViewSwitch::describe(TypeBuilder<CameraViewSwitch>& t) {
  t.field("view", &CameraViewSwitch::view).method("next", &CameraViewSwitch::next);
}

// A stored choice replaces the authored view; without a store the authored one stays.
void CameraViewSwitch::onCreated() {
  if (const StoredSettings* store = world().services().settings)
    view = static_cast<CameraView>(readOption(*store, GameOption::Camera));
}

void CameraViewSwitch::next() {
  view = view == CameraView::Chase ? CameraView::Cab
         : view == CameraView::Cab ? CameraView::TopDown
                                   : CameraView::Chase;
  // The player's pick is kept for the next levels and the next start.
  if (StoredSettings* store = world().services().settings)
    writeOption(*store, GameOption::Camera, static_cast<std::int32_t>(view));
}

void ChaseCameraConfig::describe(TypeBuilder<ChaseCameraConfig>& t) {
  t.field("distance", &ChaseCameraConfig::distance)
      .field("height", &ChaseCameraConfig::height)
      .field("smoothing", &ChaseCameraConfig::smoothing)
      .field("frameShare", &ChaseCameraConfig::frameShare)
      .field("camera", &ChaseCameraConfig::camera)
      .method("apply", &ChaseCameraConfig::apply);
}

// The authored camera wins; otherwise the first Camera in the world serves. Callers must handle
// null when there is neither.
SceneObject* ChaseCameraConfig::cameraObject() const {
  if (SceneObject* c = camera.get()) return c;
  auto* cam = world().findFirst<Camera>();
  return cam ? &cam->object() : nullptr;
}

// A camera without a live switch gets the chase view.
CameraView ChaseCameraConfig::view(const SceneObject& cam) const {
  const auto* s = cam.get<CameraViewSwitch>();
  return s && s->live() ? s->view : CameraView::Chase;
}

// The rig's extent along the truck's axis: its body box and every active
// part it carries or tows (a hitched trailer or tank and their loads).
ChaseCameraConfig::Rig ChaseCameraConfig::rig() const {
  const SceneObject& truck = object();
  // Used when the truck has no box collider: 4 m long and 2 m high about its origin.
  float back = -2, front = 2, top = 2;
  if (const auto* box = truck.get<BoxCollider>()) {
    back = box->center.z - box->size.z / 2;
    front = box->center.z + box->size.z / 2;
    top = box->center.y + box->size.y / 2;
  }
  // Kept before the parts below stretch the extent, so the cab view sits on the truck's own body
  // however long or tall the load is.
  const float bodyFront = front, bodyTop = top;
  for (int i = 0; i < truck.childCount(); ++i) {
    const SceneObject* part = truck.child(i);
    // Direct children with a mesh count; their own children and rotation are not looked at.
    if (!part->activeInScene() || !part->get<MeshRenderer>()) continue;
    const Vec3 p = part->localPosition(), s = part->localScale();
    // A part at z = -6 scaled to 8 reaches back to -10. With the body's front at 2, the rig is
    // then 12 m long and its centre lies 4 m behind the truck's origin.
    back = std::min(back, p.z - std::fabs(s.z) / 2);
    front = std::max(front, p.z + std::fabs(s.z) / 2);
    top = std::max(top, p.y + std::fabs(s.y));
  }
  const Vec3 fwd = flatForward(truck);
  return {truck.position() + fwd * ((back + front) / 2) + Vec3{0, top / 2, 0}, front - back, top, bodyFront, bodyTop};
}

// A wall or the ground between the truck and where the camera would be
// pulls the camera in front of it.
Vec3 ChaseCameraConfig::clearOfSolids(Vec3 aim, Vec3 goal) const {
  const Vec3 span = goal - aim;
  const float length = span.length();
  // Aim and goal practically coincide, so there is no direction to cast along and the division
  // below would blow up.
  if (length < 1e-3f) return goal;
  const Vec3 dir = span * (1 / length);
  RayHit hit;
  // The ray starts within the rig, so a hit on the truck or anything under it must not pull the
  // camera in.
  if (world().raycast(aim, dir, length, hit, false) && !hit.object->isDescendantOf(object()) && hit.object != &object())
    return aim + dir * std::max(0.5f, hit.distance - kSolidMargin);
  return goal;
}

// Heading and position ease separately, so in a turn the camera swings round after the truck. The
// aim point and the look direction are not eased.
void ChaseCameraConfig::placeChase(SceneObject& cam, const Rig& r, float blend) {
  const SceneObject& truck = object();
  const Vec3 fwd = flatForward(truck);
  // A zero heading means none has been set yet. Together with a blend of 1 it takes the truck's
  // direction at once instead of swinging round to it.
  if (heading_.length() == 0 || blend >= 1)
    heading_ = fwd;
  else
    heading_ = (heading_ + (fwd - heading_) * (blend * kHeadingLag)).normalized();
  // Easing between opposite headings can cancel to zero, and a zero heading would put the camera
  // right above the truck.
  if (heading_.length() == 0) heading_ = fwd;
  const Vec3 aim = r.centre + fwd * (r.length * kLookAheadShare);
  Vec3 goal = truck.position() - heading_ * distance + Vec3{0, height, 0};
  // The floor is applied before the solids check, so the ray is cast to the point the camera is
  // really meant to reach.
  goal.y = std::max(goal.y, truck.position().y + kAboveTruck);
  goal = clearOfSolids(aim, goal);
  const Vec3 from = cam.position();
  cam.setPosition(from + (goal - from) * blend);
  cam.lookAt(aim);
  // The rig fills frameShare of the view's height at the distance it is seen from.
  if (auto* lens = cam.get<Camera>()) {
    // Measured from where the camera now stands, not from its goal, so the lens stays right while
    // it is still catching up. The 1 m minimum keeps the division below finite.
    const float seen = std::max((cam.position() - aim).length(), 1.0f);
    // For a rig 12 m long and 3 m high, 0.45 of the length wins with 5.4 m. A frameShare of 0.5
    // makes that 10.8 m of view, which from 15 m away needs about 40 degrees.
    const float size = std::max(r.height, r.length * 0.45f) / std::clamp(frameShare, 0.05f, 1.0f);
    lens->fieldOfView = std::clamp(2 * std::atan(size / 2 / seen) * kRadToDeg, kMinFov, kMaxFov);
  }
}

void ChaseCameraConfig::place(SceneObject& cam, float blend) {
  const Rig r = rig();
  const SceneObject& truck = object();
  const Vec3 fwd = flatForward(truck);
  auto* lens = cam.get<Camera>();
  switch (view(cam)) {
    case CameraView::Chase: placeChase(cam, r, blend); return;
    case CameraView::Cab: {
      // The eye sits 0.9 m behind the body's front and 0.3 m above its top. It ignores the blend,
      // since an eased cab camera would trail behind the moving truck.
      const Vec3 eye = truck.position() + fwd * (r.frontZ - 0.9f) + Vec3{0, r.topY + 0.3f, 0};
      cam.setPosition(eye);
      cam.lookAt(eye + fwd * 30 + Vec3{0, -2.5f, 0});
      if (lens) lens->fieldOfView = kCabFov;
      return;
    }
    case CameraView::TopDown: {
      // Height grows with the rig: 12 m long stays at the 22 m minimum, 20 m long gives 36 m. The
      // 3 m step back keeps the view from being exactly vertical.
      const Vec3 goal = r.centre + Vec3{0, std::max(22.0f, r.length * 1.8f), 0} - fwd * 3;
      const Vec3 from = cam.position();
      cam.setPosition(from + (goal - from) * blend);
      cam.lookAt(r.centre);
      if (lens) lens->fieldOfView = kTopFov;
      return;
    }
  }
}

// Jumps the camera into place without easing. The count goes up even when the object is inactive
// and nothing moves.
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
      .field("pedals", &VehicleDriveController::pedals)
      .field("engineSound", &VehicleDriveController::engineSound)
      .field("brakeSound", &VehicleDriveController::brakeSound)
      .field("impactSound", &VehicleDriveController::impactSound);
}

void VehicleDriveController::onFixedStep() {
  // Saved before this step's motion, because a collision can already have taken the speed out of
  // forwardSpeed when onCollisionBegin() wants to judge the impact.
  approachSpeed_ = forwardSpeed;
  const InputState& in = world().input();
  float steer = in.axis(kSteerAxis);
  float pedal = in.axis(kThrottleAxis);
  bool handBrake = in.held(kHandBrakeKey);
  // Pedals add to the axes and the sum is clamped afterwards, so gas on both key and screen is
  // still 1, while gas and brake together cancel to 0.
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
  // Cleared each step so that throttle and brake are never both set. A pedal of -1 gives brake 1
  // at 3 m/s, but throttle -1 at 0.4 m/s.
  controls_ = {};
  controls_.steer = steer;
  controls_.handBrake = handBrake;
  // Backward on the pedal brakes while rolling forward and reverses once
  // (nearly) stopped, as the on-screen brake pedal does.
  if (pedal >= 0 || forwardSpeed < 0.5f)
    controls_.throttle = pedal;
  else
    controls_.brake = -pedal;
  playSounds();
}

// Linear between idle and governed speed and held at either end, so a stalled or overrevving
// engine never leaves the pitch range.
float VehicleDriveController::enginePitch(float rpm) {
  const float t = std::clamp((rpm - kIdleRpm) / (kGovernedRpm - kIdleRpm), 0.0f, 1.0f);
  return kIdlePitch + (kGovernedPitch - kIdlePitch) * t;
}

void VehicleDriveController::onCollisionBegin(SceneObject& /*other*/) {
  constexpr float kImpactSpeed = 2;  // m/s
  // The absolute value lets reversing into something count too. Only speed along the truck's axis
  // is judged, so being struck while standing makes no thud.
  if (std::fabs(approachSpeed_) > kImpactSpeed)
    if (SoundPlayer* thud = impactSound.get()) thud->play();
}

void VehicleDriveController::playSounds() {
  constexpr float kHardBrake = 0.5f, kBrakeHissSpeed = 4;  // m/s
  if (SoundPlayer* engine = engineSound.get()) engine->pitch = enginePitch(engineRpm);
  const bool braking = controls_.brake > kHardBrake && forwardSpeed > kBrakeHissSpeed;
  // Plays on the change into hard braking, not in every step of it. Easing off or dropping to 4
  // m/s arms it again.
  if (braking && !braking_)
    if (SoundPlayer* hiss = brakeSound.get()) hiss->play();
  braking_ = braking;
}

// Registering press and release by name lets a button's bindings call them; the drive controller
// then reads pressing in each fixed step.
void PedalButton::describe(TypeBuilder<PedalButton>& t) {
  t.field("pedal", &PedalButton::pedal)
      .field("pressing", &PedalButton::pressing)
      .method("press", &PedalButton::press)
      .method("release", &PedalButton::release);
}

}  // namespace hauler
