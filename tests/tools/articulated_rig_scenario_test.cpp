// The hitched trailer and tank of the game's own level scene, with real
// physics: each swings on its kingpin behind the truck, follows it round a
// turn, and reversing on full lock bends the rig as a player expects.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "engine/bullet_physics.h"
#include "menus/MainMenu.h"
#include "missions/GameManager.h"
#include "platform/vehicle.h"
#include "tests/support/test_runtime.h"

namespace hauler {
namespace {

const std::filesystem::path kContent = HAULER_CONTENT_DIR;

// The towed body's yaw against the truck's, in (-180, 180].
float bend(const SceneObject& towed) {
  const float y = towed.localEuler().y;
  return y > 180 ? y - 360 : y;
}

struct RigCase {
  int level, truck;
  const char* towed;
};

class ArticulatedRigTest : public ::testing::TestWithParam<RigCase> {};

TEST_P(ArticulatedRigTest, SwingsOnItsKingpinAndBendsWhenReversedOnFullLock) {
  RuntimeOptions o = test::gameOptions();
  o.physics = std::make_unique<BulletPhysics>();
  Runtime rt(std::move(o));
  std::string error;
  ASSERT_TRUE(rt.scenes().loadBuildList(kContent / "build.json", error)) << error;
  MainMenu::levelNo = GetParam().level;
  MainMenu::Carnum = GetParam().truck;
  ASSERT_TRUE(rt.load("GamePlay"));
  rt.step();
  ASSERT_TRUE(rt.press("Ok"));
  rt.runSeconds(1);
  SceneObject& truck = *GameManager::instance->ActiveTruck;
  SceneObject* towed = nullptr;
  for (int i = 0; i < truck.childCount(); ++i)
    if (truck.child(i)->name() == GetParam().towed) towed = truck.child(i);
  ASSERT_TRUE(towed && towed->activeInScene()) << "the level starts hitched";
  const Vec3 kingpin{0, 1.2f, 4.6f};
  auto gap = [&] { return distance(towed->transformPoint(kingpin), truck.transformPoint({0, 1.2f, -4.4f})); };
  EXPECT_LT(gap(), 0.1f);

  // Forward round a bend: the trailer follows and comes in line again.
  rt.input().setAxis("Vertical", 0.6f);
  rt.input().setAxis("Horizontal", 1);
  float widestForward = 0;
  for (int i = 0; i < 60 * 4; ++i) {
    rt.step();
    widestForward = std::max(widestForward, std::fabs(bend(*towed)));
  }
  EXPECT_GT(widestForward, 3) << "it swings on its kingpin";
  rt.input().setAxis("Horizontal", 0);
  rt.runSeconds(8);
  EXPECT_LT(std::fabs(bend(*towed)), 5) << "and lines up behind a straight truck";
  EXPECT_LT(gap(), 0.1f);

  // Stop, then back up on full lock: the trailer swings the other way.
  rt.input().setAxis("Vertical", -1);
  rt.runSeconds(3);
  rt.input().setAxis("Horizontal", 1);
  float widestReverse = 0, fastestBack = 0;
  for (int i = 0; i < 60 * 6; ++i) {
    rt.step();
    widestReverse = std::max(widestReverse, std::fabs(bend(*towed)));
    fastestBack = std::min(fastestBack, truck.get<VehicleDriveController>()->forwardSpeed);
  }
  EXPECT_LT(fastestBack, -1) << "reversing";
  EXPECT_GT(widestReverse, 15);
  std::printf("%s: widest bend %.1f degrees forward, %.1f reversing\n", GetParam().towed, widestForward, widestReverse);
  EXPECT_LT(gap(), 0.1f);
  EXPECT_GT(truck.rotation().column(1).y, 0.9f) << "the truck stays on its wheels";
  EXPECT_GT(towed->rotation().column(1).y, 0.9f) << "so does the trailer";
}

INSTANTIATE_TEST_SUITE_P(Rigs, ArticulatedRigTest,
                         ::testing::Values(RigCase{21, 3, "OwnTrailer"}, RigCase{41, 6, "OwnTank"}),
                         [](const ::testing::TestParamInfo<RigCase>& i) { return std::string(i.param.towed); });

}  // namespace
}  // namespace hauler
