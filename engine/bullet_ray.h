#pragma once
// The closest hit of a ray in a Bullet world. Bullet's broadphase finds the
// objects whose bounds the ray crosses; boxes and spheres, alone or as the
// parts of a compound, are then met in closed form (exact, and far cheaper
// than Bullet's general convex cast, which the wheels' and the camera's rays
// spent most of their time in); any other shape goes to Bullet's own test.
// A box or sphere that contains the ray's start is not hit, as with Bullet.

#include <btBulletCollisionCommon.h>

namespace hauler {

struct ClosestRayHit {
  const btCollisionObject* object = nullptr;
  btScalar fraction = 1;  // along the ray, 0 at its start and 1 at its end
  btVector3 normal{0, 0, 0};
  int part = -1;  // the child's index when the shape is a compound
};

class RayFilter {
 public:
  virtual ~RayFilter() = default;
  // Whether the ray may meet this object at all.
  [[nodiscard]] virtual bool accepts(const btCollisionObject& object) const = 0;
  // Whether a hit that Bullet's own test found is to be passed over.
  [[nodiscard]] virtual bool passesOver(const btCollisionObject& /*object*/, int /*part*/) const { return false; }
};

// Records in a finished compound (in its second user index) whether all its
// parts are boxes and spheres, so that rays need not look at every part's
// kind each time they reach it. A compound changed afterwards is marked again.
void markClosedForm(btCompoundShape& compound);

// False when nothing accepted lies on the ray; `hit` holds the closest hit.
bool closestRayHit(btCollisionWorld& world, const btVector3& from, const btVector3& to, const RayFilter& filter,
                   ClosestRayHit& hit);

}  // namespace hauler
