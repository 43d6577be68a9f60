// The driving HUD on the game's own level scenes: the countdown, speed and
// gear while driving, a passed marker's message, the parking hit count, the
// reason of a failure and the cash on the completion panel.

#include <gtest/gtest.h>

#include "actors/DriveHud.h"
#include "actors/TruckController.h"
#include "menus/MainMenu.h"
#include "missions/GameManager.h"
#include "missions/GameManagerParking.h"
#include "missions/OffroadGameManager.h"
#include "tests/support/test_runtime.h"

namespace hauler {
namespace {

// Checks the driving HUD by what a player would read. Each scene test opens a level through the
// fixture, presses "Ok" where the countdown must run, changes game state directly on the manager,
// truck or scene, steps the runtime and reads the label by object name. The HUD follows that state
// only as frames run, so a step stands between a change and its check.
const std::filesystem::path kContent = HAULER_CONTENT_DIR;

TEST(DriveHudText, ClockAndGear) {
  // Part seconds round up, so 32.4 reads 00:33 and 599.5 carries into 10:00. The clock therefore
  // shows 00:00 only when no time is left, and negative time is held there.
  const struct {
    float seconds;
    const char* text;
  } clocks[] = {{32, "00:32"}, {32.4f, "00:33"}, {65, "01:05"},    {0.2f, "00:01"},
                {0, "00:00"},  {-3, "00:00"},    {599.5f, "10:00"}};
  for (const auto& c : clocks) EXPECT_EQ(DriveHud::clockText(c.seconds), c.text) << c.seconds;
  EXPECT_STREQ(DriveHud::gearText(3), "D");
  EXPECT_STREQ(DriveHud::gearText(0), "N");
  EXPECT_STREQ(DriveHud::gearText(-1), "R");
}

class DriveHudTest : public ::testing::Test {
 protected:
  DriveHudTest() : rt(test::gameOptions()) {
    std::string error;
    EXPECT_TRUE(rt.scenes().loadBuildList(kContent / "build.json", error)) << error;
  }
  // The level and truck choices are static and outlive a scene, so they are set before each load.
  void open(const char* scene, int level, int truck) {
    MainMenu::levelNo = level;
    MainMenu::Carnum = truck;
    ASSERT_TRUE(rt.load(scene));
    rt.step();
  }
  // A missing object and one without a label both give the fallback text, so expecting "" also
  // proves that the label is showing. The fallback is static because a reference is returned.
  const std::string& text(const char* name) {
    SceneObject* o = rt.world().findNamed(name);
    static const std::string none = "(not showing)";
    return o && o->get<TextLabel>() ? o->get<TextLabel>()->text : none;
  }
  Runtime rt;
};

TEST_F(DriveHudTest, MissionCountdownSpeedGearAndAPassedCheckpoint) {
  open("GamePlay", 0, 0);
  GameManager& manager = *GameManager::instance.get();
  const int seconds = manager.s_minutes[0] * 60 + manager.s_second[0];
  rt.step();
  EXPECT_EQ(text("Countdown"), DriveHud::clockText(static_cast<float>(seconds)));  // before "Ok" too
  ASSERT_TRUE(rt.press("Ok"));
  rt.runSeconds(2.5);
  EXPECT_EQ(text("Countdown"), DriveHud::clockText(static_cast<float>(seconds) - 2.5f));
  EXPECT_EQ(text("Speed"), "0 km/h");
  EXPECT_EQ(text("Gear"), "N");
  EXPECT_EQ(text("Message"), "");
  SceneObject* checkpoint = nullptr;
  for (SceneObject* o : rt.world().allWithTag("CheckPoint"))
    if (o->activeInScene()) checkpoint = o;
  ASSERT_NE(checkpoint, nullptr);
  // Hiding the active checkpoint is enough to count as passing it, so no driving is needed.
  checkpoint->setActive(false);
  rt.step(2);
  EXPECT_EQ(text("Message"), "Checkpoint");
  rt.runSeconds(3);
  EXPECT_EQ(text("Message"), "");  // short messages go after a moment
}

// A level left while its countdown runs (restarted from the pause panel):
// the next start shows its own time until "Ok", not the last run's clock.
TEST_F(DriveHudTest, ALevelLeftWhileItsCountdownRunsStartsTheNextWithItsOwnTime) {
  // Functions rather than pointers, because each instance is read after its scene has been loaded.
  const struct {
    const char* scene;
    LevelRunManager* (*manager)();
  } cases[] = {{"GamePlay", [] { return static_cast<LevelRunManager*>(GameManager::instance.get()); }},
               {"GamePlayOffroad", [] { return static_cast<LevelRunManager*>(OffroadGameManager::instance.get()); }}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.scene);
    open(c.scene, 0, 0);
    ASSERT_TRUE(rt.press("Ok"));
    rt.runSeconds(2);
    open(c.scene, 0, 0);
    rt.step();
    const LevelRunManager& r = *c.manager();
    EXPECT_EQ(text("Countdown"), DriveHud::clockText(static_cast<float>(r.s_minutes[0] * 60 + r.s_second[0])));
  }
}

TEST_F(DriveHudTest, FailureSaysWhyAndCompletionShowsTheCash) {
  open("GamePlay", 0, 0);
  ASSERT_TRUE(rt.press("Ok"));
  rt.step();
  GameManager::instance->LevelFailed();
  rt.step();
  EXPECT_EQ(text("FailReason"), "You hit someone");

  open("GamePlay", 0, 0);
  ASSERT_TRUE(rt.press("Ok"));
  rt.step();
  // Leaves a hundredth of a second, so the countdown itself fails the level within the next half
  // second.
  GameManager::instance->m_leftTime = 0.01f;
  rt.runSeconds(0.5);
  ASSERT_TRUE(GameManager::instance->isFail);
  EXPECT_EQ(text("FailReason"), "Time's up");

  // The reward of 750 is added to this balance: 1500 + 750 = 2250.
  rt.settings().set("Cash", 1500);
  open("GamePlay", 0, 0);
  ASSERT_TRUE(rt.press("Ok"));
  rt.step();
  GameManager::instance->LevelComp();
  rt.step();
  EXPECT_EQ(text("Cash"), "Cash 2250");
  EXPECT_EQ(text("Reward"), "+750");
  EXPECT_EQ(text("Title"), "Level complete");
}

TEST_F(DriveHudTest, ParkingCountsHitsAgainstTheAllowance) {
  open("GamePlayParking", 0, 0);
  EXPECT_EQ(text("Hits"), "Hits 0/3");
  GameManagerParking& manager = *GameManagerParking::instance.get();
  auto* counter = manager.ActiveTruck->get<TruckController>();
  ASSERT_NE(counter, nullptr);
  // The label reads one below this counter, so 2 shows as one hit.
  counter->hit = 2;
  rt.step();
  EXPECT_EQ(text("Hits"), "Hits 1/3");
  manager.LevelFailed();
  rt.step();
  EXPECT_EQ(text("FailReason"), "Too many hits");
}

}  // namespace
}  // namespace hauler
