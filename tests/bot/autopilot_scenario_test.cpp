// The autopilot plays the practice level, a city level scene on the game's
// own components, with real physics: through the route markers and the
// gate, onto the loose trailer lined up within the hitch angle, out of the
// hitching area and past the turn announcement into the finish volume,
// whose sequence ends in LevelComp.

#include <gtest/gtest.h>

#include "bot/autoplay_run.h"
#include "bot/practice_level.h"
#include "engine/bullet_physics.h"
#include "missions/GameManager.h"
#include "missions/MyPathManager.h"
#include "platform/animation.h"
#include "tests/support/test_runtime.h"

namespace hauler {
namespace {

RuntimeOptions bulletGameOptions() {
  RuntimeOptions o = test::gameOptions();
  o.physics = std::make_unique<BulletPhysics>();
  return o;
}

struct Practice {
  Practice() : rt(bulletGameOptions()) { rt.scenes().addBuilder(PracticeLevel::kScene, PracticeLevel::build); }
  AutoplayResult play(std::int32_t level, std::int32_t truck) {
    return autoplayLevel(
        rt.world(), [this] { rt.step(); }, {AutoplayEnv::City, level}, truck);
  }
  [[nodiscard]] SceneObject* named(const char* name) { return rt.world().findNamed(name); }
  Runtime rt;
};

struct ClassCase {
  std::int32_t level;
  std::int32_t truck;
};

class AutopilotClassTest : public ::testing::TestWithParam<ClassCase> {};

TEST_P(AutopilotClassTest, CompletesThePracticeLevelThroughRealTriggerVolumes) {
  Practice p;
  const ClassCase c = GetParam();
  const AutoplayResult r = p.play(c.level, c.truck);
  ASSERT_EQ(r.outcome, AutoplayOutcome::Completed) << r.why;
  EXPECT_EQ(r.cash, 750);
  EXPECT_EQ(p.rt.settings().get("Cash"), 750);
  EXPECT_EQ(r.hits, 0);
  EXPECT_DOUBLE_EQ(r.countdown, 150);
  EXPECT_LT(r.seconds, 90);

  GameManager* run = GameManager::instance.get();
  ASSERT_NE(run, nullptr);
  EXPECT_TRUE(run->isComp);
  EXPECT_FALSE(run->isFail);
  SceneObject& truck = *run->ActiveTruck;
  EXPECT_EQ(truck.name(), "Truck" + std::to_string(c.truck));
  // Hitched: the loose trailer is gone and the truck's own trailer shows.
  EXPECT_FALSE(p.named("LooseTrailer"));
  EXPECT_TRUE(truck.child(1)->activeInScene());
  EXPECT_EQ(truck.child(1)->name(), "OwnTrailer");
  // Route guidance reached the last marker (the finish volume) after the
  // hitching area was left; the turn announcement hid itself.
  EXPECT_EQ(MyPathManager::_instance->count, 7);
  EXPECT_FALSE(p.named("TurnRight"));
  // The gate opened as the truck drove in and closed behind it.
  EXPECT_FALSE(p.named("LeafLeft")->get<AnimParams>()->getBool("B"));
  // The finish sequence froze the truck and showed the level's figures.
  EXPECT_TRUE(truck.get<PhysicsBody>()->kinematic());
  EXPECT_TRUE(p.named(("Driver" + std::to_string(c.level)).c_str()));
  EXPECT_TRUE(p.named("CompletePanel"));
}

INSTANTIATE_TEST_SUITE_P(Classes, AutopilotClassTest,
                         ::testing::Values(ClassCase{0, 0}, ClassCase{20, 3}, ClassCase{45, 6}));

TEST(AutopilotTest, SameLevelTwiceGivesTheSameRun) {
  Practice p;
  const AutoplayResult a = p.play(20, 3);
  const AutoplayResult b = p.play(20, 3);
  EXPECT_EQ(a.outcome, AutoplayOutcome::Completed);
  EXPECT_DOUBLE_EQ(a.seconds, b.seconds);
  EXPECT_EQ(p.rt.settings().get("Cash"), 1500);
}

}  // namespace
}  // namespace hauler
