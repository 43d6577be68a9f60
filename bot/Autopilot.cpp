#include "bot/Autopilot.h"

#include <algorithm>
#include <cmath>

#include "platform/physics.h"
#include "platform/vehicle.h"
#include "platform/world.h"

namespace hauler {

namespace {

constexpr float kCruiseSpeed = 12;     // m/s on a straight
constexpr float kTurnSpeed = 5;        // m/s when the target is well off the nose
constexpr float kSteerGain = 1.0f / 25;  // full lock at 25 degrees off
constexpr float kLookAheadBase = 6;    // m, plus the braking distance

}  // namespace

Autopilot::Autopilot(World& world, SceneObject& truck) : world_(world), truck_(&truck) {}

const std::vector<std::string>& Autopilot::routeTags() {
  static const std::vector<std::string> tags{"CheckPoint", "OpenGate", "Finish", "F1",   "Finish2",
                                             "Fin",        "Finish3",  "PC1",    "Pick", "Pick1"};
  return tags;
}

SceneObject* Autopilot::pickTarget() const {
  const SceneObject& truck = *truck_.get();
  SceneObject* best = nullptr;
  float bestDistance = 1e30f;
  for (const std::string& tag : routeTags())
    for (SceneObject* o : world_.allWithTag(tag)) {
      if (!o->activeInScene() || o == &truck || o->isDescendantOf(truck)) continue;
      const float d = distance(o->position(), truck.position());
      if (d < bestDistance) {
        bestDistance = d;
        best = o;
      }
    }
  return best;
}

// A solid collider straight ahead within stopping distance, seen by a ray
// from above the bumper (route volumes are triggers and do not count).
bool Autopilot::blockedAhead(float speed) const {
  const SceneObject& truck = *truck_.get();
  Vec3 fwd = truck.forward();
  fwd.y = 0;
  fwd = fwd.normalized();
  const auto* box = truck.get<BoxCollider>();
  const float halfLength = box ? box->size.z * 0.5f + box->center.z : 3;
  const Vec3 from = truck.position() + Vec3{0, 1.2f, 0} + fwd * (halfLength + 0.2f);
  const float reach = kLookAheadBase + speed * speed / 8;
  RayHit hit;
  return world_.raycast(from, fwd, reach, hit, false) && !hit.object->isDescendantOf(truck);
}

void Autopilot::drive() {
  InputState& input = world_.input();
  SceneObject* truck = truck_.get();
  SceneObject* target = truck && truck->activeInScene() ? pickTarget() : nullptr;
  target_ = Ref<SceneObject>(target);
  if (!target) {
    input.setAxis(VehicleDriveController::kSteerAxis, 0);
    input.setAxis(VehicleDriveController::kThrottleAxis, -1);
    return;
  }
  const Vec3 to = target->position() - truck->position();
  const Vec3 fwd = truck->forward();
  // Signed angle from the nose to the target about world up (+ is right).
  const float angle = std::atan2(fwd.z * to.x - fwd.x * to.z, fwd.x * to.x + fwd.z * to.z) * kRadToDeg;
  const auto* controller = truck->get<VehicleDriveController>();
  const float speed = controller ? controller->forwardSpeed : 0;
  const float wanted = std::fabs(angle) > 30 ? kTurnSpeed : kCruiseSpeed;
  float pedal = std::clamp((wanted - speed) * 0.5f, -1.0f, 1.0f);
  const bool blocked = blockedAhead(std::max(speed, 0.0f));
  if (blocked) {
    // Brake while rolling; once stopped, hold the hand brake rather than
    // let the pedal reverse.
    pedal = speed > 0.5f ? -1 : 0;
    ++obstacleFrames_;
  }
  if (blocked && speed <= 0.5f) input.press(VehicleDriveController::kHandBrakeKey);
  else input.release(VehicleDriveController::kHandBrakeKey);
  input.setAxis(VehicleDriveController::kSteerAxis, std::clamp(angle * kSteerGain, -1.0f, 1.0f));
  input.setAxis(VehicleDriveController::kThrottleAxis, pedal);
}

}  // namespace hauler
