// The autopilot completes every authored city and offroad level with real
// physics, with at least 15% of the countdown left and no diagnostic on the
// way (the closing scenes use each level's camera and figures).

#include <gtest/gtest.h>

#include <fstream>

#include "bot/Autopilot.h"
#include "engine/bullet_physics.h"
#include "menus/MainMenu.h"
#include "missions/GameManager.h"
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

LevelRunManager* runManager(World& w) {
  if (auto* m = w.findFirst<GameManager>()) return m;
  return w.findFirst<OffroadGameManager>();
}

TEST(AutopilotLevels, EveryMissionLevelIsCompletedWithTimeToSpare) {
  for (const LevelScene& env : {LevelScene{"city.json", "GamePlay", "GamePlay.json"},
                                  LevelScene{"offroad.json", "GamePlayOffroad", "GamePlayOffroad.json"}}) {
    std::ifstream in(kContent / "levels" / env.levels);
    const auto set = levels::Json::parse(in);
    for (std::size_t level = 0; level < set["levels"].size(); ++level) {
      SCOPED_TRACE(std::string(env.scene) + " level " + std::to_string(level));
      RuntimeOptions o = test::gameOptions();
      o.physics = std::make_unique<BulletPhysics>();
      Runtime rt(std::move(o));
      rt.scenes().addBuilder("MainMenu", [](World& w) { w.create("Menu"); });
      rt.scenes().addFile(env.scene, kContent / "scenes" / env.file);
      MainMenu::levelNo = static_cast<std::int32_t>(level);
      MainMenu::Carnum = 0;
      ASSERT_TRUE(rt.load(env.scene));
      rt.step();
      ASSERT_TRUE(rt.press("Ok"));
      rt.step();
      LevelRunManager* manager = runManager(rt.world());
      ASSERT_NE(manager, nullptr);
      const float countdown = manager->GetInitialTime();
      Autopilot pilot(rt.world(), *manager->ActiveTruck);
      int frames = 0;
      while (!manager->isComp && !manager->isFail && frames < 60 * 600) {
        pilot.drive();
        rt.step();
        ++frames;
      }
      EXPECT_TRUE(manager->isComp) << (manager->isFail ? "failed" : "still running") << " after " << frames / 60.0 << " s";
      EXPECT_GE(manager->m_leftTime, 0.15f * countdown) << "left " << manager->m_leftTime << " of " << countdown;
      for (const LogLine& line : rt.log().lines()) EXPECT_NE(line.level, LogLine::Level::Diagnostic) << line.text;
    }
  }
}

}  // namespace
}  // namespace hauler
