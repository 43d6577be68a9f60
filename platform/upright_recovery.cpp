/*
 * Watches a body each frame, remembers a recent good position and yaw, and returns the body there
 * after too long in a bad state. The reset spans two frames: setDown() makes the body kinematic
 * and moves it, and the next onFrame() hands it back to physics.
 */
#include "platform/upright_recovery.h"

#include "platform/physics.h"
#include "platform/scene_object.h"
#include "platform/world.h"

namespace hauler {

namespace {

constexpr float kUprightCosine = 0.7f;  // up within about 45 degrees of vertical
constexpr float kSampleSeconds = 1;
constexpr float kLift = 0.5f;  // m above where it stood, so the wheels settle

}  // namespace

void UprightRecovery::describe(TypeBuilder<UprightRecovery>& t) {
  t.field("seconds", &UprightRecovery::seconds)
      .field("areaMin", &UprightRecovery::areaMin)
      .field("areaMax", &UprightRecovery::areaMax);
}

void UprightRecovery::onEnabled() {
  badFor_ = 0;
  sinceSample_ = kSampleSeconds;  // the first good frame is sampled
  // Until a good frame is sampled, a reset returns to where the object stood when enabled.
  safePosition_ = object().position();
  safeEuler_ = {0, object().localEuler().y, 0};
}

bool UprightRecovery::standsWell() const {
  const Vec3 p = object().position();
  const bool inside = p.x >= areaMin.x && p.x <= areaMax.x && p.y >= areaMin.y && p.y <= areaMax.y &&
                      p.z >= areaMin.z && p.z <= areaMax.z;
  return inside && object().up().y > kUprightCosine;
}

void UprightRecovery::onFrame() {
  PhysicsBody* body = object().get<PhysicsBody>();
  if (!body) return;
  // This must come before the kinematic check below, which would otherwise take the reset's own
  // hold for the game's and never release the body.
  if (holding_) {
    holding_ = false;
    body->setKinematic(false);
    return;
  }
  if (body->kinematic()) {
    badFor_ = 0;
    return;
  }
  const float dt = world().clock().deltaTime();
  if (standsWell()) {
    badFor_ = 0;
    sinceSample_ += dt;
    if (sinceSample_ >= kSampleSeconds) {
      sinceSample_ = 0;
      safePosition_ = object().position();
      safeEuler_ = {0, object().localEuler().y, 0};
    }
    return;
  }
  // One good frame clears this count, so bad time must be unbroken.
  badFor_ += dt;
  if (badFor_ >= seconds) setDown();
}

void UprightRecovery::setDown() {
  badFor_ = 0;
  holding_ = true;
  ++recoveries_;
  object().get<PhysicsBody>()->setKinematic(true);  // stops it dead
  object().setPosition(safePosition_ + Vec3{0, kLift, 0});
  object().setLocalEuler(safeEuler_);
}

}  // namespace hauler
