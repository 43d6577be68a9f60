#pragma once
// Physics as the game sees it: bodies, collision volumes, contacts and ray
// casts. A backend (scripted for tests, Bullet for real driving) sits behind
// PhysicsBackend; the World delivers its contacts after each fixed step.

#include <string>
#include <utility>
#include <vector>

#include "platform/component.h"
#include "platform/height_grid.h"
#include "platform/math.h"
#include "platform/ref.h"

namespace hauler {

class SceneObject;
class World;

// A rigid body on an object; colliders on the object and its children make
// up its shape. Without a body, colliders are static.
class PhysicsBody : public Component {
 public:
  static constexpr PhysicsRole kPhysicsRole = PhysicsRole::Body;
  static void describe(TypeBuilder<PhysicsBody>& t);

  [[nodiscard]] bool kinematic() const { return kinematic_; }
  // Takes effect at once: a body made kinematic stops dead.
  void setKinematic(bool kinematic);
  void addImpulse(Vec3 impulse) { pendingImpulse_ += impulse; }

  float mass = 1.0f;
  bool useGravity = true;
  Vec3 velocity;  // written back by the backend after each step

  // For backends: impulses since the last step, cleared when taken.
  Vec3 takeImpulse() { return std::exchange(pendingImpulse_, Vec3{}); }
  [[nodiscard]] Vec3 pendingImpulse() const { return pendingImpulse_; }

 private:
  bool kinematic_ = false;
  Vec3 pendingImpulse_;
};

// Joins the body on this object to another body at one point, as a
// trailer's kingpin joins it to its truck: the two anchor points stay
// together, and the rotation of this object relative to the other body
// keeps within limits about each axis of this object's frame (X pitch, Y
// yaw, Z roll; degrees; equal limits lock the axis). The joined bodies do
// not collide with each other. It takes effect while it is live and both
// bodies are live; a body below another in the tree (the trailer as the
// truck's child) then moves on its own, not as a part of the one above.
class PhysicsJoint : public Component {
 public:
  static constexpr PhysicsRole kPhysicsRole = PhysicsRole::Joint;
  static void describe(TypeBuilder<PhysicsJoint>& t);

  // The other body's object; empty: the nearest ancestor with a PhysicsBody.
  Ref<SceneObject> connectedBody;
  Vec3 anchor;  // in this object's frame
  Vec3 lowerDegrees{-5, -60, -5};
  Vec3 upperDegrees{5, 60, 5};

  [[nodiscard]] SceneObject* connectedObject() const;
};

class Collider : public Component {
 public:
  bool isTrigger = false;
  Vec3 center;  // in the object's own frame

  // The object whose body this collider belongs to, or nullptr when static:
  // the nearest of its object and ancestors carrying a PhysicsBody (a walk
  // up the parents, never a scan of components).
  [[nodiscard]] SceneObject* bodyObject() const;
};

class BoxCollider : public Collider {
 public:
  static constexpr PhysicsRole kPhysicsRole = PhysicsRole::Box;
  static void describe(TypeBuilder<BoxCollider>& t);
  Vec3 size{1, 1, 1};
};

class SphereCollider : public Collider {
 public:
  static constexpr PhysicsRole kPhysicsRole = PhysicsRole::Sphere;
  static void describe(TypeBuilder<SphereCollider>& t);
  float radius = 0.5f;
};

class CapsuleCollider : public Collider {
 public:
  static constexpr PhysicsRole kPhysicsRole = PhysicsRole::Capsule;
  static void describe(TypeBuilder<CapsuleCollider>& t);
  float radius = 0.5f;
  float height = 2.0f;  // end to end, including both caps
  int direction = 1;    // axis of the capsule: 0 X, 1 Y, 2 Z
};

// Fixed ground shaped by a grid of heights (hills, a track over them): the
// grid's sample (0, 0) stands at `center` in the object's frame, sample
// (i, j) at i * cellSize along X and j * cellSize along Z, `heights` holding
// the samples row by row (j), `columns` to a row. Each cell is two flat
// triangles (see HeightGrid), which the renderer draws as they collide. It
// is never part of a body nor a trigger; its samples are read when it
// becomes live.
class HeightfieldCollider : public Collider {
 public:
  static constexpr PhysicsRole kPhysicsRole = PhysicsRole::Heightfield;
  static void describe(TypeBuilder<HeightfieldCollider>& t);

  int columns = 2, rows = 2;
  float cellSize = 1;
  std::vector<float> heights;

  // The field at fault, with what is wrong in `message`; nullptr when the
  // grid is sound.
  [[nodiscard]] const char* fault(std::string& message) const;
  // Only for a sound grid.
  [[nodiscard]] HeightGrid grid() const { return {heights.data(), columns, rows, cellSize}; }
  // The nearest point where a ray in the grid's frame (from sample (0, 0),
  // unscaled) meets the surface within maxDistance along `direction`:
  // distance t in units of `direction`, and the surface's upward normal.
  bool raycastGrid(Vec3 origin, Vec3 direction, float maxDistance, float& t, Vec3& normal) const;
};

enum class ContactKind { TriggerBegin, TriggerStay, TriggerEnd, CollisionBegin, CollisionEnd };

// Between the objects of two colliders.
struct ContactEvent {
  ContactKind kind;
  SceneObject* a;
  SceneObject* b;
};

struct RayHit {
  SceneObject* object = nullptr;  // the collider's object
  Vec3 point;
  Vec3 normal;
  float distance = 0;
};

// The World tells its backend what changes, so that a backend keeps its own
// mirror of the scene without walking it:
// - attach / detach: a body or collider became live (enabled on an object
//   active in the scene) or stopped being live;
// - reparented: an object active in the scene moved under another parent;
// - the objects whose transform game code set since the backend last asked
//   (World::takeMoved), at the backend's own pace.
class PhysicsBackend {
 public:
  virtual ~PhysicsBackend() = default;
  // Advances the simulation by one fixed step and appends the contacts it
  // found; the World sorts and delivers them after the step.
  virtual void step(World& world, float dt, std::vector<ContactEvent>& events) = 0;
  // The nearest enabled collider along the ray within maxDistance, in the
  // scene as it stands. A collider that the ray starts inside is not hit, so
  // a character's ground ray from its own centre does not find its own
  // capsule.
  virtual bool raycast(World& world, Vec3 origin, Vec3 direction, float maxDistance, RayHit& hit, bool hitTriggers) = 0;
  virtual void attach(Component& /*bodyOrCollider*/) {}
  virtual void detach(Component& /*bodyOrCollider*/) {}
  virtual void reparented(SceneObject& /*object*/) {}
  // The object is about to be freed: drop every reference to it.
  virtual void forget(SceneObject& object) = 0;
};

}  // namespace hauler
