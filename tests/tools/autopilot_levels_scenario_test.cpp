// The autopilot completes every authored level with real physics and the
// first truck of the level's class: city and offroad levels with at least 15%
// of the countdown left, parking levels within their hit allowance, and none
// logs a diagnostic on the way (the closing scenes use each level's camera
// and figures). Its crash test fails every level for the reason the level's
// own content calls for.

#include <gtest/gtest.h>

#include <fstream>

#include "bot/Autopilot.h"
#include "bot/autoplay_run.h"
#include "engine/bullet_physics.h"
#include "menus/MainMenu.h"
#include "missions/GameManager.h"
#include "missions/GameManagerParking.h"
#include "missions/OffroadGameManager.h"
#include "tests/support/test_runtime.h"
#include "tools/levelbuilder/level_builder.h"

namespace hauler {
namespace {

const std::filesystem::path kContent = HAULER_CONTENT_DIR;

struct LevelScene {
  const char* levels;
  const char* scene;
  const char* file;
};

std::size_t levelCount(const LevelScene& env) {
  std::ifstream in(kContent / "levels" / env.levels);
  return levels::Json::parse(in)["levels"].size();
}

// A level scene of the build with real physics, opened on one level with the
// first truck of the level's class.
class LevelDrive {
 public:
  LevelDrive(const LevelScene& env, std::size_t level) : rt(physicsOptions()) {
    rt.scenes().addBuilder("MainMenu", [](World& w) { w.create("Menu"); });
    rt.scenes().addFile(env.scene, kContent / "scenes" / env.file);
    MainMenu::levelNo = static_cast<std::int32_t>(level);
    MainMenu::Carnum = static_cast<std::int32_t>(level / 20 * 3);
    loaded = rt.load(env.scene);
    rt.step();
  }

  // Drives until done() or the time runs out; returns the seconds driven.
  double drive(SceneObject& truck, const std::function<bool()>& done, double limitSeconds) {
    Autopilot pilot(rt.world(), truck);
    int frames = 0;
    while (!done() && frames < limitSeconds * 60) {
      pilot.drive();
      rt.step();
      ++frames;
    }
    return frames / 60.0;
  }

  void expectNoDiagnostic() {
    for (const LogLine& line : rt.log().lines()) EXPECT_NE(line.level, LogLine::Level::Diagnostic) << line.text;
  }

  Runtime rt;
  bool loaded = false;

 private:
  static RuntimeOptions physicsOptions() {
    RuntimeOptions o = test::gameOptions();
    o.physics = std::make_unique<BulletPhysics>();
    return o;
  }
};

LevelRunManager* runManager(World& w) {
  if (auto* m = w.findFirst<GameManager>()) return m;
  return w.findFirst<OffroadGameManager>();
}

class AutopilotMissions : public ::testing::TestWithParam<LevelScene> {};

// One run per environment, so that the two run side by side.
TEST_P(AutopilotMissions, EveryLevelIsCompletedWithTimeToSpare) {
  const LevelScene& env = GetParam();
  for (std::size_t level = 0; level < levelCount(env); ++level) {
    SCOPED_TRACE(std::string(env.scene) + " level " + std::to_string(level));
    LevelDrive d(env, level);
    ASSERT_TRUE(d.loaded);
    ASSERT_TRUE(d.rt.press("Ok"));
    d.rt.step();
    LevelRunManager* manager = runManager(d.rt.world());
    ASSERT_NE(manager, nullptr);
    const float countdown = manager->GetInitialTime();
    const double seconds = d.drive(*manager->ActiveTruck, [&] { return manager->isComp || manager->isFail; }, 600);
    EXPECT_TRUE(manager->isComp) << (manager->isFail ? "failed" : "still running") << " after " << seconds << " s";
    EXPECT_GE(manager->m_leftTime, 0.15f * countdown) << "left " << manager->m_leftTime << " of " << countdown;
    d.expectNoDiagnostic();
  }
}

INSTANTIATE_TEST_SUITE_P(Environments, AutopilotMissions,
                         ::testing::Values(LevelScene{"city.json", "GamePlay", "GamePlay.json"},
                                           LevelScene{"offroad.json", "GamePlayOffroad", "GamePlayOffroad.json"}),
                         [](const ::testing::TestParamInfo<LevelScene>& info) { return std::string(info.param.scene); });

TEST(AutopilotLevels, EveryParkingLevelIsCompleted) {
  const LevelScene env{"parking.json", "GamePlayParking", "GamePlayParking.json"};
  for (std::size_t level = 0; level < levelCount(env); ++level) {
    SCOPED_TRACE("parking level " + std::to_string(level));
    LevelDrive d(env, level);
    ASSERT_TRUE(d.loaded);
    GameManagerParking* manager = GameManagerParking::instance.get();
    ASSERT_NE(manager, nullptr);
    const double seconds = d.drive(*manager->ActiveTruck, [&] { return manager->isComp || manager->isFail; }, 180);
    EXPECT_TRUE(manager->isComp) << (manager->isFail ? "failed" : "still running") << " after " << seconds << " s";
    d.expectNoDiagnostic();
  }
}

// ---- Crash test ----

struct CrashEnv {
  AutoplayEnv env;
  LevelScene scene;
};

// What the level set itself says a level punishes: parking obstacles, the
// offroad animals and figures, city traffic (a city animal struck is only
// removed); a level with none of these can only time out.
CrashReason punishedBy(const levels::Json& level, AutoplayEnv env) {
  if (env == AutoplayEnv::Parking) return level.contains("obstacles") ? CrashReason::Hits : CrashReason::Countdown;
  if (env == AutoplayEnv::Offroad && level.contains("figures")) return CrashReason::Strike;
  if (env == AutoplayEnv::City && level.contains("traffic")) return CrashReason::Traffic;
  return CrashReason::Countdown;
}

class CrashLevels : public ::testing::TestWithParam<CrashEnv> {};

TEST_P(CrashLevels, EveryLevelFailsForWhatItsContentPunishes) {
  const CrashEnv& e = GetParam();
  std::ifstream in(kContent / "levels" / e.scene.levels);
  const levels::Json set = levels::Json::parse(in);
  LevelDrive d(e.scene, 0);
  ASSERT_TRUE(d.loaded);
  for (std::size_t level = 0; level < set["levels"].size(); ++level) {
    SCOPED_TRACE(std::string(e.scene.scene) + " level " + std::to_string(level));
    const auto n = static_cast<std::int32_t>(level);
    const AutoplayResult r = autoplayLevel(d.rt.world(), [&] { d.rt.step(); }, {e.env, n}, defaultTruck(n), {}, true);
    EXPECT_EQ(r.outcome, AutoplayOutcome::Failed) << r.why;
    EXPECT_EQ(crashReasonName(r.expected), crashReasonName(punishedBy(set["levels"][level], e.env)));
    EXPECT_EQ(crashReasonName(r.met), crashReasonName(r.expected)) << r.why;
    if (r.expected == CrashReason::Hits) {
      EXPECT_GE(r.hits, 3);
    }
  }
  d.expectNoDiagnostic();
}

INSTANTIATE_TEST_SUITE_P(
    Environments, CrashLevels,
    ::testing::Values(CrashEnv{AutoplayEnv::City, {"city.json", "GamePlay", "GamePlay.json"}},
                      CrashEnv{AutoplayEnv::Offroad, {"offroad.json", "GamePlayOffroad", "GamePlayOffroad.json"}},
                      CrashEnv{AutoplayEnv::Parking, {"parking.json", "GamePlayParking", "GamePlayParking.json"}}),
    [](const ::testing::TestParamInfo<CrashEnv>& info) { return std::string(envName(info.param.env)); });

}  // namespace
}  // namespace hauler
