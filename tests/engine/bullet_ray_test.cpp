// The closed-form ray query finds what Bullet's own ray test finds: the same
// object, part, distance and normal, for boxes, spheres, compounds of boxes
// and (through Bullet) other shapes, in either of the broadphase's trees.

#include "engine/bullet_ray.h"

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace hauler {
namespace {

// Lets the query consider every object, as Bullet's default callback filter does here, so a
// mismatch comes from the geometry and not from filtering.
struct AnyObject : RayFilter {
  bool accepts(const btCollisionObject&) const override { return true; }
};

// One shared scene of five still objects, spaced so that a ray can be aimed at each alone. The
// world and the objects keep raw pointers, so the fixture holds every shape, compound child and
// object itself.
class BulletRayQueryTest : public ::testing::Test {
 protected:
  BulletRayQueryTest() : dispatcher(&config), world(&dispatcher, &broadphase, &config) {
    world.setForceUpdateAllAabbs(false);  // still objects settle in the broadphase's fixed tree
    btTransform turned = btTransform::getIdentity();
    // Tilted about x, then turned about y, so the box's faces line up with no world axis and its
    // hit normals must be rotated back into world space.
    turned.setRotation(btQuaternion(btVector3(0, 1, 0), 0.6f) * btQuaternion(btVector3(1, 0, 0), 0.3f));
    turned.setOrigin({0, 1, 10});
    add(std::make_unique<btBoxShape>(btVector3(1, 1, 2)), turned);
    add(std::make_unique<btSphereShape>(1.5f), at({6, 1, 10}));
    auto tiles = std::make_unique<btCompoundShape>();
    tile = std::make_unique<btBoxShape>(btVector3(2, 0.5f, 2));
    // One box serves as all three children. Centres at x = -4, 0 and 4 with half width 2 make a
    // strip from -6 to 6, and with the compound at y = -0.5 its top is at y = 0.
    for (int i = 0; i < 3; ++i) tiles->addChildShape(at({-4.0f + 4.0f * static_cast<float>(i), 0, 0}), tile.get());
    markClosedForm(*tiles);
    add(std::move(tiles), at({0, -0.5f, 20}));
    add(std::make_unique<btCapsuleShape>(0.5f, 2), at({-6, 1, 10}));
    // A box and a capsule in one compound: Bullet's test meets it whole.
    auto mixed = std::make_unique<btCompoundShape>();
    mixedBox = std::make_unique<btBoxShape>(btVector3(1, 1, 1));
    mixedCapsule = std::make_unique<btCapsuleShape>(0.5f, 2);
    mixed->addChildShape(at({0, 0, 0}), mixedBox.get());
    mixed->addChildShape(at({3, 0, 0}), mixedCapsule.get());
    markClosedForm(*mixed);
    add(std::move(mixed), at({12, 1, 10}));
  }

  static btTransform at(const btVector3& origin) {
    btTransform t = btTransform::getIdentity();
    t.setOrigin(origin);
    return t;
  }
  // Shape and pose are set before the object joins the world, because Bullet computes its
  // broadphase box from them at that moment.
  void add(std::unique_ptr<btCollisionShape> shape, const btTransform& pose) {
    auto co = std::make_unique<btCollisionObject>();
    co->setCollisionShape(shape.get());
    co->setWorldTransform(pose);
    // A sleeping object is skipped when bounding boxes are refreshed; a refresh would put it back
    // in the tree of moving things.
    co->setActivationState(ISLAND_SLEEPING);
    world.addCollisionObject(co.get());
    shapes.push_back(std::move(shape));
    objects.push_back(std::move(co));
  }

  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher;
  btDbvtBroadphase broadphase;
  btCollisionWorld world;
  std::unique_ptr<btBoxShape> tile, mixedBox;
  std::unique_ptr<btCapsuleShape> mixedCapsule;
  std::vector<std::unique_ptr<btCollisionShape>> shapes;
  std::vector<std::unique_ptr<btCollisionObject>> objects;
};

TEST_F(BulletRayQueryTest, MeetsWhatBulletsOwnRayTestMeets) {
  // Each ray ends at its second point, so fractions are of that length: the mixed box's front is
  // at z = 9, which is 0.45 of a 20-unit ray.
  const struct {
    const char* what;
    btVector3 from, to;
  } rays[] = {
      {"head on into the turned box", {0, 1, 0}, {0, 1, 20}},
      {"slanting down onto the turned box", {3, 5, 6}, {-1, -1, 12}},
      {"into the sphere off its centre", {6.8f, 1.4f, 0}, {6.8f, 1.4f, 20}},
      {"down onto the middle tile", {0.5f, 3, 20.5f}, {0.5f, -3, 20.5f}},
      {"down onto an end tile", {-5, 3, 21}, {-5, -3, 21}},
      {"along the tiles from the side", {-9, -0.2f, 21}, {9, -0.2f, 21}},
      {"into the capsule", {-6, 1, 0}, {-6, 1, 20}},
      {"into the box of the mixed compound", {12, 1.5f, 0}, {12, 1.5f, 20}},
      {"into the capsule of the mixed compound", {15, 1.2f, 0}, {15, 1.2f, 20}},
      {"past everything", {20, 1, 0}, {20, 1, 20}},
      {"too short to reach", {0, 1, 0}, {0, 1, 5}},
  };
  AnyObject any;
  // As added, the objects are in the broadphase's tree of moving things;
  // a few passes later the still ones are in its tree of fixed ones.
  for (const char* trees : {"as added", "fixed"}) {
    for (const auto& r : rays) {
      SCOPED_TRACE(std::string(r.what) + ", " + trees);
      btCollisionWorld::ClosestRayResultCallback bullet(r.from, r.to);
      world.rayTest(r.from, r.to, bullet);
      ClosestRayHit ours;
      ASSERT_EQ(closestRayHit(world, r.from, r.to, any, ours), bullet.hasHit());
      if (!bullet.hasHit()) continue;
      EXPECT_EQ(ours.object, bullet.m_collisionObject);
      // Bullet finds some of these hits by iteration, hence the loose tolerance: 0.04 units on a
      // 20-unit ray.
      EXPECT_NEAR(ours.fraction, bullet.m_closestHitFraction, 2e-3f);
      // A cosine above 0.999 allows about 2.5 degrees between the normals.
      EXPECT_GT(ours.normal.normalized().dot(bullet.m_hitNormalWorld.normalized()), 0.999f);
    }
    for (int i = 0; i < 3; ++i) world.performDiscreteCollisionDetection();
    // Without this check the second pass could quietly search the same tree as the first.
    ASSERT_EQ(broadphase.m_sets[1].m_leaves, static_cast<int>(objects.size()));
  }
}

TEST_F(BulletRayQueryTest, TellsWhichPartOfACompoundItMetAndSkipsShapesItStartsIn) {
  AnyObject any;
  ClosestRayHit hit;
  ASSERT_TRUE(closestRayHit(world, {4, 3, 20}, {4, -3, 20}, any, hit));
  // x = 4 is the centre of the third tile added, so its child index is 2; the top at y = 0 lies 3
  // units down a 6-unit ray.
  EXPECT_EQ(hit.part, 2);
  EXPECT_NEAR(hit.fraction, 3.0f / 6.0f, 1e-5f);
  // Nothing else lies on either path: this ray runs at y = 1 above the tiles, and the next leaves
  // the strip at z = 22 with empty space beyond.
  EXPECT_FALSE(closestRayHit(world, {6, 1, 10}, {6, 1, 20}, any, hit)) << "from the sphere's centre";
  EXPECT_FALSE(closestRayHit(world, {0, -0.5f, 20}, {0, -0.5f, 30}, any, hit)) << "from inside a tile";
}

}  // namespace
}  // namespace hauler
