#pragma once
// A physics backend for tests and tools: nothing moves by itself; tests say
// which objects touch. A begun trigger overlap reports a stay every step,
// from its begin step on, until it ends; an overlap or collision whose object stops being active,
// or whose collider is disabled, ends by itself with an end event. Ray casts
// are exact against the enabled box, sphere and capsule colliders; a
// collider that the ray starts inside is not hit.

#include <vector>

#include "platform/physics.h"
#include "platform/ref.h"

namespace hauler {

class ScriptedPhysics : public PhysicsBackend {
 public:
  // Both objects name the objects that own the colliders.
  void beginTrigger(SceneObject& a, SceneObject& b);
  void endTrigger(SceneObject& a, SceneObject& b);
  void beginCollision(SceneObject& a, SceneObject& b);
  void endCollision(SceneObject& a, SceneObject& b);
  [[nodiscard]] bool overlapping(const SceneObject& a, const SceneObject& b) const;

  void step(World& world, float dt, std::vector<ContactEvent>& events) override;
  bool raycast(World& world, Vec3 origin, Vec3 direction, float maxDistance, RayHit& hit, bool hitTriggers) override;
  void forget(SceneObject& object) override;

  // Impulses taken at each step, for tests: body object and impulse.
  struct Impulse {
    Ref<SceneObject> body;
    Vec3 impulse;
  };
  [[nodiscard]] const std::vector<Impulse>& impulses() const { return impulses_; }

 private:
  struct Pair {
    SceneObject* a;
    SceneObject* b;
    bool trigger;
    bool reported = false;  // the begin event has gone out
    bool ending = false;
  };
  Pair* find(const SceneObject& a, const SceneObject& b, bool trigger);
  void begin(SceneObject& a, SceneObject& b, bool trigger);
  void end(SceneObject& a, SceneObject& b, bool trigger);

  std::vector<Pair> pairs_;
  std::vector<Impulse> impulses_;
};

}  // namespace hauler
