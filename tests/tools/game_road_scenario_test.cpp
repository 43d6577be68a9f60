// The whole road of a level in the game's own scenes, with real physics:
// start-up to the menu, buy and choose a truck, start the first city level,
// the autopilot drives it to the finish, "Next" returns to the menu with the
// band's level selection open, the next level unlocked and 750 more "Cash".

#include <gtest/gtest.h>

#include "bot/Autopilot.h"
#include "engine/bullet_physics.h"
#include "menus/MainMenu.h"
#include "missions/GameManager.h"
#include "tests/support/test_runtime.h"

namespace hauler {
namespace {

const std::filesystem::path kContent = HAULER_CONTENT_DIR;

std::vector<std::string> diagnostics(Runtime& rt) {
  std::vector<std::string> out;
  for (const LogLine& line : rt.log().lines())
    if (line.level == LogLine::Level::Diagnostic) out.push_back(line.text);
  return out;
}

TEST(GameRoad, FromStartUpThroughTheFirstCityLevelBackToTheMenu) {
  RuntimeOptions o = test::gameOptions();
  o.physics = std::make_unique<BulletPhysics>();
  Runtime rt(std::move(o));
  std::string error;
  ASSERT_TRUE(rt.scenes().loadBuildList(kContent / "build.json", error)) << error;
  rt.settings().set("Cash", 3000);  // earned before: enough for the second small truck

  ASSERT_TRUE(rt.load(rt.scenes().nameAt(0)));
  rt.runSeconds(7);
  ASSERT_EQ(rt.world().activeSceneName(), "MainMenu");

  for (const char* button : {"Play", "MST", "Right", "Buy", "Select"}) {
    ASSERT_TRUE(rt.press(button)) << button;
    rt.runSeconds(1.2);  // the browse buttons wait a second after each turn
  }
  EXPECT_EQ(MainMenu::Carnum, 1);
  EXPECT_EQ(rt.settings().get("Cash"), 0);
  ASSERT_TRUE(rt.press("SCLS"));
  rt.step();
  ASSERT_TRUE(rt.press("LevelSC0"));
  rt.runSeconds(7.5);
  ASSERT_EQ(rt.world().activeSceneName(), "GamePlay");

  ASSERT_TRUE(rt.press("Ok"));
  rt.step();
  GameManager* manager = GameManager::instance.get();
  ASSERT_NE(manager, nullptr);
  EXPECT_EQ(manager->ActiveTruck->name(), "Truck1");
  Autopilot pilot(rt.world(), *manager->ActiveTruck);
  for (int frame = 0; frame < 60 * 300 && !manager->isComp && !manager->isFail; ++frame) {
    pilot.drive();
    rt.step();
  }
  ASSERT_TRUE(manager->isComp);
  EXPECT_EQ(rt.settings().get("Cash"), 750);
  rt.runSeconds(1);
  ASSERT_TRUE(rt.press("Next"));
  rt.runSeconds(1);

  ASSERT_EQ(rt.world().activeSceneName(), "MainMenu");
  EXPECT_NE(rt.world().findNamed("SCityLevelSelection"), nullptr);  // finds only active objects
  EXPECT_EQ(rt.world().findNamed("LockSC1"), nullptr);              // level 2's lock is gone
  EXPECT_NE(rt.world().findNamed("LockSC2"), nullptr);
  EXPECT_EQ(rt.settings().get("Cash"), 750);
  EXPECT_EQ(diagnostics(rt), std::vector<std::string>{});
}

}  // namespace
}  // namespace hauler
