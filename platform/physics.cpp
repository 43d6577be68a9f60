/*
 * Registers the fields of bodies, joints and colliders, finds the body that a collider or joint
 * belongs to by walking up the parents, and does the geometry of the height grid. A grid has to
 * pass fault() before grid() or raycastGrid() is used, since neither checks the counts again.
 * raycastGrid() clips the ray to the grid's footprint, picks the range of cells under what is left
 * and tests the two triangles of each.
 */
#include "platform/physics.h"

#include <algorithm>
#include <cmath>

#include "platform/scene_object.h"

namespace hauler {

void PhysicsBody::describe(TypeBuilder<PhysicsBody>& t) {
  t.field("mass", &PhysicsBody::mass)
      .field("useGravity", &PhysicsBody::useGravity)
      .field("kinematic", &PhysicsBody::kinematic_);
}

void PhysicsBody::setKinematic(bool kinematic) {
  kinematic_ = kinematic;
  // Otherwise the old speed would still be there when the body is made dynamic again.
  if (kinematic) velocity = {};
}

SceneObject* Collider::bodyObject() const {
  // The walk starts at the collider's own object, so a body beside the collider wins over one
  // further up.
  for (SceneObject* o = &object(); o; o = o->parent())
    if (o->hasPhysicsBody()) return o;
  return nullptr;
}

void PhysicsJoint::describe(TypeBuilder<PhysicsJoint>& t) {
  t.field("connectedBody", &PhysicsJoint::connectedBody)
      .field("anchor", &PhysicsJoint::anchor)
      .field("lowerDegrees", &PhysicsJoint::lowerDegrees)
      .field("upperDegrees", &PhysicsJoint::upperDegrees);
}

SceneObject* PhysicsJoint::connectedObject() const {
  // A reference whose target was destroyed reads as empty, so the joint then falls back to the
  // ancestors.
  if (SceneObject* o = connectedBody.get()) return o;
  // Starts at the parent: this object carries the body being joined, and starting here would join
  // it to itself.
  for (SceneObject* o = object().parent(); o; o = o->parent())
    if (o->hasPhysicsBody()) return o;
  return nullptr;
}

void BoxCollider::describe(TypeBuilder<BoxCollider>& t) {
  t.field("isTrigger", &Collider::isTrigger).field("center", &Collider::center).field("size", &BoxCollider::size);
}

void SphereCollider::describe(TypeBuilder<SphereCollider>& t) {
  t.field("isTrigger", &Collider::isTrigger)
      .field("center", &Collider::center)
      .field("radius", &SphereCollider::radius);
}

void CapsuleCollider::describe(TypeBuilder<CapsuleCollider>& t) {
  t.field("isTrigger", &Collider::isTrigger)
      .field("center", &Collider::center)
      .field("radius", &CapsuleCollider::radius)
      .field("height", &CapsuleCollider::height)
      .field("direction", &CapsuleCollider::direction);
}

}  // namespace hauler

namespace hauler {

void HeightfieldCollider::describe(TypeBuilder<HeightfieldCollider>& t) {
  // isTrigger is left out, as this ground is never a trigger.
  t.field("center", &Collider::center)
      .field("columns", &HeightfieldCollider::columns)
      .field("rows", &HeightfieldCollider::rows)
      .field("cellSize", &HeightfieldCollider::cellSize)
      .field("heights", &HeightfieldCollider::heights);
}

const char* HeightfieldCollider::fault(std::string& message) const {
  // Large enough for any level's ground; a bound keeps columns * rows sane.
  constexpr int kMaxSamples = 4096;
  // Both counts are bounded before they are multiplied below. Only the first fault is reported,
  // under the name that describe() registers.
  if (columns < 2 || columns > kMaxSamples) {
    message = "needs 2 to " + std::to_string(kMaxSamples) + " samples a row, not " + std::to_string(columns);
    return "columns";
  }
  if (rows < 2 || rows > kMaxSamples) {
    message = "needs 2 to " + std::to_string(kMaxSamples) + " rows, not " + std::to_string(rows);
    return "rows";
  }
  // Written as a negation so that NaN, which fails every comparison, is refused too.
  if (!(cellSize > 0) || !std::isfinite(cellSize)) {
    message = "must be a distance above 0";
    return "cellSize";
  }
  // Widened before multiplying; 3 columns by 2 rows want 6 samples.
  const std::size_t want = static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows);
  if (heights.size() != want) {
    message = "holds " + std::to_string(heights.size()) + " samples; " + std::to_string(columns) + " columns by " +
              std::to_string(rows) + " rows need " + std::to_string(want);
    return "heights";
  }
  for (std::size_t k = 0; k < heights.size(); ++k)
    if (!std::isfinite(heights[k])) {
      message = "sample " + std::to_string(k) + " is not a number";
      return "heights";
    }
  return nullptr;
}

namespace {

// Ray against the triangle (a, b, c); t along the ray's direction.
bool rayTriangle(Vec3 o, Vec3 d, Vec3 a, Vec3 b, Vec3 c, float& t) {
  // Solves for the hit as a + u * e1 + v * e2, which lies inside the triangle when u and v are not
  // negative and u + v is at most 1. Either side of the triangle counts, and t may come out
  // negative, so the caller filters it.
  const Vec3 e1 = b - a, e2 = c - a;
  const Vec3 p = cross(d, e2);
  const float det = dot(e1, p);
  // The ray runs parallel to the triangle's plane, or the triangle has no area; dividing would
  // give no usable distance.
  if (std::fabs(det) < 1e-12f) return false;
  const float inv = 1 / det;
  const Vec3 s = o - a;
  const float u = dot(s, p) * inv;
  if (u < 0 || u > 1) return false;
  const Vec3 q = cross(s, e1);
  const float v = dot(d, q) * inv;
  if (v < 0 || u + v > 1) return false;
  t = dot(e2, q) * inv;
  return true;
}

// Narrows [t0, t1] to where o + d t lies within [0, extent] on one axis.
bool clipAxis(float o, float d, float extent, float& t0, float& t1) {
  // Without movement on this axis the ray is inside for its whole length or not at all, so the
  // range stays as it is.
  if (std::fabs(d) < 1e-12f) return o >= 0 && o <= extent;
  // With o = -2, d = 1 and extent 10 the crossings are 2 and 12, so a range of 0 to 20 shrinks to
  // 2 to 12. A negative d swaps the two, hence the min and max.
  const float a = (0 - o) / d, b = (extent - o) / d;
  t0 = std::max(t0, std::min(a, b));
  t1 = std::min(t1, std::max(a, b));
  return t0 <= t1;
}

}  // namespace

bool HeightfieldCollider::raycastGrid(Vec3 o, Vec3 d, float maxDistance, float& t, Vec3& normal) const {
  const HeightGrid g = grid();
  float t0 = 0, t1 = maxDistance;
  // The footprint is one cell fewer than the samples: 5 columns at cellSize 2 span 8 units.
  if (!clipAxis(o.x, d.x, static_cast<float>(columns - 1) * cellSize, t0, t1) ||
      !clipAxis(o.z, d.z, static_cast<float>(rows - 1) * cellSize, t0, t1))
    return false;
  // Every cell under the clipped ray: exact, and cheap for the short or
  // steep rays that find the ground.
  const Vec3 p0 = o + d * t0, p1 = o + d * t1;
  const auto cellOf = [&](float v, int last) {
    // A cell needs the sample after it, so the last one is columns - 2 or rows - 2. With 5 columns
    // at cellSize 2, a point on the far edge, 8, floors to 4 and is clamped to 3.
    return std::clamp(static_cast<int>(std::floor(v / cellSize)), 0, last);
  };
  const int i0 = cellOf(std::min(p0.x, p1.x), columns - 2), i1 = cellOf(std::max(p0.x, p1.x), columns - 2);
  const int j0 = cellOf(std::min(p0.z, p1.z), rows - 2), j1 = cellOf(std::max(p0.z, p1.z), rows - 2);
  bool found = false;
  // Serves as both the range limit and the best distance so far; normal is written only on a hit.
  t = maxDistance;
  const auto at = [&](int i, int j) {
    return Vec3{static_cast<float>(i) * cellSize, g.sample(i, j), static_cast<float>(j) * cellSize};
  };
  for (int j = j0; j <= j1; ++j)
    for (int i = i0; i <= i1; ++i) {
      const Vec3 a = at(i, j), b = at(i + 1, j), c = at(i, j + 1), e = at(i + 1, j + 1);
      // The two triangles share the diagonal from b to c.
      const Vec3 tris[2][3] = {{a, b, c}, {b, e, c}};
      for (const auto& tri : tris) {
        float hit = 0;
        // Drops hits at or behind the origin and those farther than the best so far.
        if (!rayTriangle(o, d, tri[0], tri[1], tri[2], hit) || hit <= 0 || hit > t) continue;
        t = hit;
        // This order of operands makes the normal point up: on flat ground it is Z cross X, which
        // is +Y.
        normal = cross(tri[2] - tri[0], tri[1] - tri[0]).normalized();
        found = true;
      }
    }
  return found;
}

}  // namespace hauler
