#include "engine/scripted_physics.h"

#include <algorithm>
#include <cmath>

#include "platform/world.h"

namespace hauler {

namespace {

// A contact has no order, so (a, b) and (b, a) name the same pair.
bool sameSet(const SceneObject& a, const SceneObject& b, const SceneObject* x, const SceneObject* y) {
  return (&a == x && &b == y) || (&a == y && &b == x);
}

// Whether an object can still touch: active in the scene with at least one
// enabled collider (an object without colliders counts as touching, so tests
// may inject contacts between bare objects).
bool canTouch(const SceneObject& o) {
  if (!o.activeInScene() || o.destroyed()) return false;
  bool any = false;
  for (const auto& c : o.components())
    if (c->type().isCollider()) {
      any = true;
      if (c->enabled()) return true;
    }
  return !any;
}

}  // namespace

// Trigger and collision contacts between the same two objects are separate pairs, so the kind must
// match too. The pointer refers into pairs_ and is good only until that vector changes.
ScriptedPhysics::Pair* ScriptedPhysics::find(const SceneObject& a, const SceneObject& b, bool trigger) {
  for (auto& p : pairs_)
    if (p.trigger == trigger && sameSet(a, b, p.a, p.b)) return &p;
  return nullptr;
}

// Beginning a pair that already exists adds no second entry and causes no second begin event.
void ScriptedPhysics::begin(SceneObject& a, SceneObject& b, bool trigger) {
  if (Pair* p = find(a, b, trigger)) {
    p->ending = false;  // touched again before the end was reported
    return;
  }
  pairs_.push_back({&a, &b, trigger});
}

// Only marks the pair. The entry stays until step() has sent the end event; an unknown pair is
// ignored.
void ScriptedPhysics::end(SceneObject& a, SceneObject& b, bool trigger) {
  if (Pair* p = find(a, b, trigger)) p->ending = true;
}

void ScriptedPhysics::beginTrigger(SceneObject& a, SceneObject& b) { begin(a, b, true); }
void ScriptedPhysics::endTrigger(SceneObject& a, SceneObject& b) { end(a, b, true); }
void ScriptedPhysics::beginCollision(SceneObject& a, SceneObject& b) { begin(a, b, false); }
void ScriptedPhysics::endCollision(SceneObject& a, SceneObject& b) { end(a, b, false); }

bool ScriptedPhysics::overlapping(const SceneObject& a, const SceneObject& b) const {
  return std::any_of(pairs_.begin(), pairs_.end(), [&](const Pair& p) { return sameSet(a, b, p.a, p.b) && !p.ending; });
}

// Handles pairs in the order they began. A new pair reports begin, a trigger also reports a stay,
// and if it was ended before this step the end follows at once. A reported trigger gives one stay
// per step until its end.
void ScriptedPhysics::step(World& world, float /*dt*/, std::vector<ContactEvent>& events) {
  // Bodies take their impulses; nothing is simulated.
  for (Component* c : world.componentsOf<PhysicsBody>()) {
    auto* body = static_cast<PhysicsBody*>(c);
    if (!body->live()) continue;
    const Vec3 j = body->takeImpulse();
    // Zero impulses are not recorded. The list is not cleared between steps, so it holds the whole
    // history.
    if (j.length() > 0) impulses_.push_back({Ref<SceneObject>(&body->object()), j});
  }
  for (auto& p : pairs_) {
    const bool touching = canTouch(*p.a) && canTouch(*p.b);
    if (!touching && !p.reported) {
      p.ending = p.reported = true;  // gone before it was ever reported: no events
      continue;
    }
    if (!touching) p.ending = true;
    const ContactKind beginKind = p.trigger ? ContactKind::TriggerBegin : ContactKind::CollisionBegin;
    const ContactKind endKind = p.trigger ? ContactKind::TriggerEnd : ContactKind::CollisionEnd;
    if (!p.reported) {
      events.push_back({beginKind, p.a, p.b});
      p.reported = true;
      if (p.trigger) events.push_back({ContactKind::TriggerStay, p.a, p.b});
      if (p.ending) events.push_back({endKind, p.a, p.b});
    } else if (p.ending) {
      events.push_back({endKind, p.a, p.b});
    } else if (p.trigger) {
      events.push_back({ContactKind::TriggerStay, p.a, p.b});
    }
  }
  // Removed after the loop, because erasing during it would upset the iteration.
  std::erase_if(pairs_, [](const Pair& p) { return p.ending; });
}

// Drops the object's pairs without end events, so that step() does not follow a pointer to an
// object that is gone.
void ScriptedPhysics::forget(SceneObject& object) {
  std::erase_if(pairs_, [&](const Pair& p) { return p.a == &object || p.b == &object; });
}

namespace {

// Ray against a sphere; t is the distance along the unit direction.
bool raySphere(Vec3 o, Vec3 d, Vec3 c, float r, float& t) {
  const Vec3 m = o - c;
  const float b = dot(m, d);
  const float cc = dot(m, m) - r * r;
  // The origin is outside the sphere and the ray points away from it, so there is no hit.
  if (cc > 0 && b > 0) return false;
  const float disc = b * b - cc;
  if (disc < 0) return false;
  // Nearer root of the quadratic for a unit direction. Origin 5 before the centre with radius 1: b
  // = -5, cc = 24, disc = 1, so t = 4.
  t = -b - std::sqrt(disc);
  if (t < 0) t = 0;  // starts inside
  return true;
}

// Ray against an axis-aligned box centred at the origin (slab method).
bool rayBox(Vec3 o, Vec3 d, Vec3 half, float& t) {
  // Narrows the interval [tmin, tmax] in which the ray is inside all three slabs. Along one axis
  // with half 1, origin -5 and direction 1, the slab gives 4 to 6, so t is 4.
  float tmin = 0, tmax = 1e30f;
  const float oo[3] = {o.x, o.y, o.z}, dd[3] = {d.x, d.y, d.z}, hh[3] = {half.x, half.y, half.z};
  for (int i = 0; i < 3; ++i) {
    // A ray parallel to this slab would divide by almost zero; it can only hit if it already lies
    // between the two faces.
    if (std::fabs(dd[i]) < 1e-12f) {
      if (oo[i] < -hh[i] || oo[i] > hh[i]) return false;
      continue;
    }
    float t1 = (-hh[i] - oo[i]) / dd[i], t2 = (hh[i] - oo[i]) / dd[i];
    // A negative direction reaches the far face first, so the two distances are put in order.
    if (t1 > t2) std::swap(t1, t2);
    tmin = std::max(tmin, t1);
    tmax = std::min(tmax, t2);
    if (tmin > tmax) return false;
  }
  t = tmin;
  return true;
}

// Ray against a capsule along local Y (segment from -h to +h, radius r).
bool rayCapsule(Vec3 o, Vec3 d, float h, float r, float& t) {
  float best = 1e30f;
  bool hit = false;
  // The cylinder part.
  const float a = d.x * d.x + d.z * d.z;
  // A ray along the axis never crosses the cylinder wall, so only the end spheres can be hit.
  if (a > 1e-12f) {
    const float b = o.x * d.x + o.z * d.z;
    const float c = o.x * o.x + o.z * o.z - r * r;
    const float disc = b * b - a * c;
    if (disc >= 0) {
      float tc = (-b - std::sqrt(disc)) / a;
      // The origin is within the cylinder's radius. If it is also between the ends, the distance 0
      // tells raycast that the ray starts inside.
      if (c <= 0) tc = 0;
      const float y = o.y + d.y * tc;
      if (tc >= 0 && y >= -h && y <= h) {
        best = tc;
        hit = true;
      }
    }
  }
  // The end spheres close the capsule, and the nearest of the three candidate distances is kept.
  for (float cy : {-h, h}) {
    float ts = 0;
    if (raySphere(o, d, {0, cy, 0}, r, ts) && ts < best) {
      best = ts;
      hit = true;
    }
  }
  t = best;
  return hit;
}

// A heightfield in its collider's frame: the grid unscaled, so the ray is
// scaled instead (its distances stay the same); a grid at fault is reported
// and never hit.
bool rayHeightfield(World& world, const HeightfieldCollider& field, Vec3 o, Vec3 d, Vec3 s, float maxDistance, float& t,
                    Vec3& normal) {
  std::string message;
  if (const char* at = field.fault(message)) {
    world.diagnostic(field, at, message);
    return false;
  }
  const auto unscale = [&](Vec3 v) { return Vec3{v.x / s.x, v.y / s.y, v.z / s.z}; };
  if (s.x == 0 || s.y == 0 || s.z == 0) return false;
  if (!field.raycastGrid(unscale(o), unscale(d), maxDistance, t, normal)) return false;
  normal = Vec3{normal.x / s.x, normal.y / s.y, normal.z / s.z};  // a normal scales inversely
  return true;
}

}  // namespace

bool ScriptedPhysics::raycast(World& world, Vec3 origin, Vec3 direction, float maxDistance, RayHit& hit,
                              bool hitTriggers) {
  const Vec3 dir = direction.normalized();
  if (dir.length() == 0 || maxDistance <= 0) return false;
  bool found = false;
  float best = maxDistance;
  std::vector<SceneObject*> stack;
  for (const auto& r : world.roots()) stack.push_back(r.get());
  while (!stack.empty()) {
    SceneObject* o = stack.back();
    stack.pop_back();
    if (!o->activeInScene()) continue;
    for (int i = 0; i < o->childCount(); ++i) stack.push_back(o->child(i));
    const Mat3 rot = o->rotation();
    const Mat3 inv = rot.transposed();
    const Vec3 s = o->lossyScale();
    for (const auto& c : o->components()) {
      if (!c->type().isCollider()) continue;
      const auto* col = static_cast<const Collider*>(c.get());
      if (!col->enabled() || (col->isTrigger && !hitTriggers)) continue;
      const Vec3 centre = o->transformPoint(col->center);
      // The ray in the collider's own frame (scale folded into the shape).
      const Vec3 lo = inv * (origin - centre);
      const Vec3 ld = inv * dir;
      float t = 0;
      bool ok = false;
      Vec3 normal;
      bool hasNormal = false;
      const PhysicsRole role = col->type().physics;
      if (role == PhysicsRole::Heightfield) {
        ok = hasNormal =
            rayHeightfield(world, *static_cast<const HeightfieldCollider*>(col), lo, ld, s, best, t, normal);
        normal = (rot * normal).normalized();
      } else if (role == PhysicsRole::Box) {
        ok = rayBox(lo, ld, scale(static_cast<const BoxCollider*>(col)->size, s) * 0.5f, t);
      } else if (role == PhysicsRole::Sphere) {
        const float r = static_cast<const SphereCollider*>(col)->radius;
        ok = raySphere(lo, ld, {}, r * std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)}), t);
      } else if (role == PhysicsRole::Capsule) {
        const auto* cap = static_cast<const CapsuleCollider*>(col);
        // Turn the capsule's axis onto local Y.
        Vec3 co = lo, cd = ld;
        if (cap->direction == 0) {
          co = {lo.y, lo.x, lo.z};
          cd = {ld.y, ld.x, ld.z};
        } else if (cap->direction == 2) {
          co = {lo.x, lo.z, lo.y};
          cd = {ld.x, ld.z, ld.y};
        }
        const float half = std::max(0.0f, cap->height * 0.5f - cap->radius);
        ok = rayCapsule(co, cd, half, cap->radius, t);
      }
      // t is 0 when the ray starts inside the collider: not a hit.
      if (ok && t > 0 && t <= best) {
        best = t;
        found = true;
        hit.object = o;
        hit.distance = t;
        hit.point = origin + dir * t;
        hit.normal = hasNormal ? normal : (hit.point - centre).normalized();
      }
    }
  }
  return found;
}

}  // namespace hauler
