#pragma once
// The real physics backend, on Bullet. It mirrors the scene incrementally:
// bodies and colliders register when they become live and leave when they
// stop being live; objects that game code moves are re-synced (with what
// they carry) at the next step or ray cast; static colliders are built once
// and never looked at again unless moved. Each fixed step it checks the few
// bodies (kinematic flag, mass, gravity, part sizes, vehicle tuning), runs
// the trucks' vehicle models, steps once by exactly the fixed step (no
// sub-stepping, so the same inputs give the same results), writes dynamic
// bodies' poses and velocities back, and reads the contacts from Bullet's
// manifolds.
//
// - A body's shape is a compound of the solid colliders on its object and
//   on children without a body of their own. Colliders without a body are
//   static; large static boxes are laid as tiles so that short rays (wheel
//   rays among them) do not miss them.
// - Every trigger collider is its own non-responding object that reports
//   and never pushes.
// - A part's pose in its body's frame comes from the local transforms
//   between them, exactly, so a body is rebuilt only when a part really
//   changed (a rebuild would throw its contacts away).
// - Contacts are pairs of collider objects with at least one touching
//   point, compared with the previous step: begin, stay (triggers, from the
//   begin step on) and end. A solid pair ends only after it has not touched
//   for a few steps, so a sustained push is one collision. A collider that
//   is disabled or whose object stops being active leaves Bullet at once,
//   and its contacts end at the next step.
// - Nothing is reported from inside Bullet's callbacks.

#include <cstdint>
#include <memory>

#include "platform/physics.h"

namespace hauler {

struct BulletSettings {
  Vec3 gravity{0, -9.81f, 0};
};

class BulletPhysics : public PhysicsBackend {
 public:
  explicit BulletPhysics(BulletSettings settings = {});
  ~BulletPhysics() override;
  BulletPhysics(const BulletPhysics&) = delete;
  BulletPhysics& operator=(const BulletPhysics&) = delete;

  void step(World& world, float dt, std::vector<ContactEvent>& events) override;
  bool raycast(World& world, Vec3 origin, Vec3 direction, float maxDistance, RayHit& hit, bool hitTriggers) override;
  void attach(Component& c) override;
  void detach(Component& c) override;
  void reparented(SceneObject& object) override;
  void forget(SceneObject& object) override;

  // For tests and benchmarks: how many Bullet objects mirror the scene, and
  // a hash of every body's pose and velocity.
  [[nodiscard]] int objectCount() const;
  // How many times a body's compound shape was built, since the start.
  [[nodiscard]] int bodyBuilds() const;
  [[nodiscard]] std::uint64_t stateHash() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace hauler
