/*
 * Keeps one running best hit in the caller's ClosestRayHit, which starts at fraction 1 and shrinks
 * as nearer hits turn up. closestRayHit builds a Walk for the ray, and the broadphase hands it the
 * objects whose bounds the ray crosses. Walk drops what the filter refuses, sends boxes, spheres
 * and compounds of them to meet, and leaves other shapes to byBullet. Both take the best fraction
 * so far as their limit. Compounds are best marked with markClosedForm beforehand; an unmarked one
 * has its parts looked at again on each ray.
 */
#include "engine/bullet_ray.h"

#include <BulletCollision/BroadphaseCollision/btDbvt.h>
#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>

#include <cmath>
#include <utility>

namespace hauler {

namespace {

// Where the segment p + d t (t in [0, limit]) enters the box |x| <= h, and
// through which face; false when it misses or starts inside.
bool enterBox(const btVector3& p, const btVector3& d, const btVector3& h, btScalar limit, btScalar& t,
              btVector3& normal) {
  // near and far bound the stretch of t that lies within the axes handled so far. With p =
  // (-5,0,0), d = (10,0,0) and half extents of 1, x gives 0.4 to 0.6, so t is 0.4 and the normal
  // (-1,0,0). As far starts at limit, a box entered later than that is a miss.
  btScalar near = 0, far = limit;
  int axis = -1;
  btScalar side = 0;
  for (int i = 0; i < 3; ++i) {
    // Nearly parallel to this pair of faces: there is no useful crossing to divide for, so the ray
    // is between them all along or misses.
    if (std::fabs(d[i]) < btScalar(1e-12)) {
      if (p[i] < -h[i] || p[i] > h[i]) return false;
      continue;
    }
    btScalar a = (-h[i] - p[i]) / d[i], b = (h[i] - p[i]) / d[i];
    btScalar s = -1;  // moving up the axis, it enters through the lower face
    if (a > b) {
      std::swap(a, b);
      s = 1;
    }
    if (a > near) {
      near = a;
      axis = i;
      side = s;
    }
    far = std::min(far, b);
    if (near > far) return false;
  }
  // No axis raised near above 0, so the ray starts inside the box or on its surface.
  if (axis < 0) return false;
  t = near;
  normal = btVector3(0, 0, 0);
  normal[axis] = side;
  return true;
}

// The same for the sphere |x| <= r.
bool enterSphere(const btVector3& p, const btVector3& d, btScalar r, btScalar limit, btScalar& t, btVector3& normal) {
  // Solves |p + d t| = r, with b as half the usual linear coefficient. For p = (-5,0,0), d =
  // (10,0,0) and r = 1: a = 100, b = -50, c = 24, disc = 100, so t = (50 - 10) / 100 = 0.4. A
  // negative c means the start is inside; a is 0 for a ray without length.
  const btScalar a = d.length2(), b = p.dot(d), c = p.length2() - r * r;
  if (c < 0 || a <= 0) return false;
  const btScalar disc = b * b - a * c;
  if (disc < 0) return false;
  t = (-b - std::sqrt(disc)) / a;
  if (t < 0 || t > limit) return false;
  normal = (p + d * t) / r;
  return true;
}

// A kind added here needs its own case in Walk::meet, whose default drops the shape without a hit.
bool closedForm(const btCollisionShape& shape) {
  const int type = shape.getShapeType();
  return type == BOX_SHAPE_PROXYTYPE || type == SPHERE_SHAPE_PROXYTYPE;
}

// A compound's second user index: what markClosedForm found.
constexpr int kPartsClosedForm = 1, kPartsNotClosedForm = 2;

// A compound nested in another counts as not closed form, which sends the whole object to Bullet.
// An empty compound counts as closed form and yields no hit.
bool partsClosedForm(const btCompoundShape& compound) {
  for (int i = 0; i < compound.getNumChildShapes(); ++i)
    if (!closedForm(*compound.getChildShape(i))) return false;
  return true;
}

bool closedFormThrough(const btCollisionShape& shape) {
  if (closedForm(shape)) return true;
  if (shape.getShapeType() != COMPOUND_SHAPE_PROXYTYPE) return false;
  // Neither mark present means markClosedForm has not run on this compound; the answer is then
  // worked out afresh and not stored, as the shape is const here.
  const int mark = shape.getUserIndex2();
  if (mark == kPartsClosedForm || mark == kPartsNotClosedForm) return mark == kPartsClosedForm;
  return partsClosedForm(static_cast<const btCompoundShape&>(shape));
}

// The walk btDbvtBroadphase::rayTest makes, both sets in the same order,
// on a stack kept per thread: Bullet's own (thread-safe) build allocates one
// for every ray, which cost more than the walk itself.
void walkBroadphase(btDbvtBroadphase& broadphase, const btVector3& from, const btVector3& to,
                    btBroadphaseRayCallback& callback) {
  struct Leaves : btDbvt::ICollide {
    btBroadphaseRayCallback* callback = nullptr;
    void Process(const btDbvtNode* leaf) override { callback->process(static_cast<const btDbvtProxy*>(leaf->data)); }
  } leaves;
  leaves.callback = &callback;
  // Shared by all walks on this thread, so a filter's accepts must not cast another ray through
  // here: it would overwrite the entries of the walk in progress.
  thread_local btAlignedObjectArray<const btDbvtNode*> stack;
  const btVector3 noBounds(0, 0, 0);
  for (const btDbvt& set : broadphase.m_sets)
    set.rayTestInternal(set.m_root, from, to, callback.m_rayDirectionInverse, callback.m_signs, callback.m_lambda_max,
                        noBounds, noBounds, stack, leaves);
}

class Walk : public btBroadphaseRayCallback {
 public:
  Walk(const btVector3& from, const btVector3& to, const RayFilter& filter, ClosestRayHit& hit)
      : from_(from), to_(to), filter_(filter), hit_(hit) {
    // Needs from and to to be apart, since the direction is normalized.
    btVector3 dir = to - from;
    dir.normalize();
    for (int i = 0; i < 3; ++i) {
      // The large value stands in for 1/0 on an axis the ray does not move along.
      m_rayDirectionInverse[i] = dir[i] == btScalar(0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1) / dir[i];
      m_signs[i] = m_rayDirectionInverse[i] < 0;
    }
    // With dir of unit length this is the ray's length: from the origin to (0,-2,0) it is 2. It
    // stays so during the walk; closer hits narrow hit_.fraction instead.
    m_lambda_max = dir.dot(to - from);
  }

  bool process(const btBroadphaseProxy* proxy) override {
    // Nothing can be closer than a hit at the very start. Leaves ignores the returned value, so
    // the tree walk still goes on, but the remaining leaves cost next to nothing.
    if (hit_.fraction <= 0) return false;
    const auto* co = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (!filter_.accepts(*co)) return true;
    const btCollisionShape& shape = *co->getCollisionShape();
    if (closedFormThrough(shape))
      meet(*co, shape, co->getWorldTransform(), -1);
    else
      byBullet(*co);
    return true;
  }

 private:
  void meet(const btCollisionObject& co, const btCollisionShape& shape, const btTransform& pose, int part) {
    // The ray moves into the shape's frame, where the box or sphere is centred on the origin. A
    // rigid pose keeps proportions along the ray, so t is the same fraction in both frames and
    // just the normal has to be rotated back.
    const btVector3 p = pose.invXform(from_), q = pose.invXform(to_);
    const btVector3 d = q - p;
    btScalar t = 0;
    btVector3 n;
    bool met = false;
    switch (shape.getShapeType()) {
      case BOX_SHAPE_PROXYTYPE:
        met = enterBox(p, d, static_cast<const btBoxShape&>(shape).getHalfExtentsWithMargin(), hit_.fraction, t, n);
        break;
      case SPHERE_SHAPE_PROXYTYPE:
        met = enterSphere(p, d, static_cast<const btSphereShape&>(shape).getRadius(), hit_.fraction, t, n);
        break;
      case COMPOUND_SHAPE_PROXYTYPE: meetParts(co, static_cast<const btCompoundShape&>(shape), pose, p, q); return;
      default: return;
    }
    // On equal fractions the hit found first stays.
    if (!met || t >= hit_.fraction) return;
    hit_.object = &co;
    hit_.fraction = t;
    hit_.normal = pose.getBasis() * n;
    hit_.part = part;
  }

  // The parts the ray's path crosses, found with the compound's own tree.
  void meetParts(const btCollisionObject& co, const btCompoundShape& compound, const btTransform& pose,
                 const btVector3& localFrom, const btVector3& localTo) {
    struct Parts : btDbvt::ICollide {
      Walk* walk;
      const btCollisionObject* co;
      const btCompoundShape* compound;
      const btTransform* pose;
      void Process(const btDbvtNode* leaf) override { walk->meetPart(*co, *compound, *pose, leaf->dataAsInt); }
    } parts;
    parts.walk = this;
    parts.co = &co;
    parts.compound = &compound;
    parts.pose = &pose;
    if (const btDbvt* tree = compound.getDynamicAabbTree()) {
      // Leaves of the compound's tree carry the child's index, which meetPart takes; without a
      // tree the parts are tried one by one.
      btDbvt::rayTest(tree->m_root, localFrom, localTo, parts);
      return;
    }
    for (int i = 0; i < compound.getNumChildShapes(); ++i) meetPart(co, compound, pose, i);
  }
  void meetPart(const btCollisionObject& co, const btCompoundShape& compound, const btTransform& pose, int i) {
    // Goes back into meet with the child's world pose and its index, so parts and whole objects
    // compete for the same best hit.
    meet(co, *compound.getChildShape(i), pose * compound.getChildTransform(i), i);
  }

  // Shapes without a closed form: Bullet's test, keeping only closer hits.
  void byBullet(const btCollisionObject& co) {
    struct Result : btCollisionWorld::RayResultCallback {
      const RayFilter* filter;
      ClosestRayHit* best;
      btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
        const int part = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        // Returning the unchanged fraction leaves the limit where it was, so a hit behind the one
        // passed over can still be found.
        if (filter->passesOver(*r.m_collisionObject, part)) return m_closestHitFraction;
        m_closestHitFraction = r.m_hitFraction;
        best->object = r.m_collisionObject;
        best->fraction = r.m_hitFraction;
        best->normal = normalInWorld ? r.m_hitNormalLocal
                                     : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        best->part = part;
        return r.m_hitFraction;
      }
    } result;
    result.filter = &filter_;
    result.best = &hit_;
    // Starts from the best hit so far rather than 1, so a farther hit on this object does not
    // replace a nearer one on another.
    result.m_closestHitFraction = hit_.fraction;
    btTransform fromPose = btTransform::getIdentity(), toPose = btTransform::getIdentity();
    fromPose.setOrigin(from_);
    toPose.setOrigin(to_);
    btCollisionWorld::rayTestSingle(fromPose, toPose, const_cast<btCollisionObject*>(&co), co.getCollisionShape(),
                                    co.getWorldTransform(), result);
  }

  btVector3 from_, to_;
  const RayFilter& filter_;
  ClosestRayHit& hit_;
};

}  // namespace

void markClosedForm(btCompoundShape& compound) {
  compound.setUserIndex2(partsClosedForm(compound) ? kPartsClosedForm : kPartsNotClosedForm);
}

bool closestRayHit(btCollisionWorld& world, const btVector3& from, const btVector3& to, const RayFilter& filter,
                   ClosestRayHit& hit) {
  // Clears what an earlier cast left: an old fraction would act as this ray's limit, and an old
  // object would turn a miss into a hit.
  hit = ClosestRayHit{};
  Walk walk(from, to, filter, hit);
  // Other broadphases run their own rayTest with the same callback.
  if (auto* dbvt = dynamic_cast<btDbvtBroadphase*>(world.getBroadphase()))
    walkBroadphase(*dbvt, from, to, walk);
  else
    world.getBroadphase()->rayTest(from, to, walk);
  return hit.object != nullptr;
}

}  // namespace hauler
