// Autoplay over a build list: every level of the plan played in its
// environment's scene, one table row each, and the exit status.

#include <gtest/gtest.h>

#include <sstream>

#include "bot/autoplay_run.h"
#include "bot/practice_level.h"
#include "engine/bullet_physics.h"
#include "tests/support/test_runtime.h"

namespace hauler {
namespace {

struct AutoplayRun {
  AutoplayRun() : rt(options()) { rt.scenes().addBuilder(PracticeLevel::kScene, PracticeLevel::build); }
  static RuntimeOptions options() {
    RuntimeOptions o = test::gameOptions();
    o.physics = std::make_unique<BulletPhysics>();
    return o;
  }
  int play(const std::string& levels, std::optional<std::int32_t> truck = {}) {
    AutoplayPlan plan;
    std::string error;
    EXPECT_TRUE(parseAutoplayLevels(levels, plan.levels, error)) << error;
    plan.truck = truck;
    return autoplay(rt.world(), [this] { rt.step(); }, plan, out, err);
  }
  Runtime rt;
  std::ostringstream out, err;
};

TEST(AutoplayTest, EveryLevelCompletedGivesStatusZeroAndATableRowEach) {
  AutoplayRun run;
  EXPECT_EQ(run.play("city:19-20"), 0) << run.out.str() << run.err.str();
  const std::string table = run.out.str();
  EXPECT_NE(table.find("environment"), std::string::npos);
  EXPECT_NE(table.find("city            19      0  completed"), std::string::npos) << table;
  EXPECT_NE(table.find("city            20      3  completed"), std::string::npos) << table;
  EXPECT_NE(table.find(" / 150.0"), std::string::npos) << table;
  EXPECT_NE(table.find("autoplay: 2 of 2 levels completed"), std::string::npos);
  EXPECT_EQ(run.rt.settings().get("Cash"), 1500);
  EXPECT_EQ(run.err.str(), "");
}

TEST(AutoplayTest, ALevelNotCompletedGivesANonZeroStatusAndSaysWhy) {
  AutoplayRun run;
  EXPECT_EQ(run.play("city:20", 9), 1);
  EXPECT_NE(run.out.str().find("failed: the scene has no truck 9"), std::string::npos) << run.out.str();
  EXPECT_NE(run.out.str().find("autoplay: 0 of 1 levels completed"), std::string::npos);
}

TEST(AutoplayTest, AnEnvironmentWhoseSceneIsNotInTheBuildIsRefusedBeforeAnyLevelRuns) {
  AutoplayRun run;
  EXPECT_EQ(run.play("all"), 1);
  EXPECT_EQ(run.err.str(), "hauler: --autoplay: the offroad level scene 'GamePlayOffroad' is not in the build\n");
  EXPECT_EQ(run.out.str(), "");
  EXPECT_EQ(run.rt.world().activeSceneName(), "");
}

}  // namespace
}  // namespace hauler
