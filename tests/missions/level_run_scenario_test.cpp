// A city or offroad level from its first frame: the briefing, "Ok" and the
// start kit, the countdown, the outcomes and the level's buttons.

#include <gtest/gtest.h>

#include "tests/missions/level_scene.h"

namespace hauler {
namespace {

using test::LevelTest;

// Drives a level through the LevelTest fixture: a press by button name acts on the manager,
// stepping moves the world on by sixtieths of a second, and results are read from manager fields,
// scene objects, the store and the audio journal. The run opens at the briefing with no countdown;
// "Ok" sets m_leftTime and starts the timer. After that the first call of LevelComp or LevelFailed
// decides which panel shows and whether cash is paid. The level number also lives in the static
// MainMenu::levelNo, which a test can change after the level is built.
int plays(LevelTest& t, const std::string& clip) { return t.rt.audio().playCount(clip); }

// These checks run before any explicit step, so what they see is already done when the fixture
// hands over the level. Level 6 with truck 1 must leave the neighbours, level 5 and truck 0,
// switched off.
TEST(LevelRun, FirstFrameBuildsTheChosenLevelAndTruckAndPlaysTheCue) {
  LevelTest t(Environment::City, 6, 1);
  LevelRunManager& m = t.manager();
  EXPECT_EQ(GameManager::instance.get(), &m);
  EXPECT_TRUE(t.scene.env_->activeSelf());
  EXPECT_TRUE(t.scene.levels[6]->activeSelf());
  EXPECT_FALSE(t.scene.levels[5]->activeSelf());
  EXPECT_EQ(m.ActiveTruck.get(), t.scene.trucks[1]);
  EXPECT_TRUE(t.scene.trucks[1]->activeSelf());
  EXPECT_FALSE(t.scene.trucks[0]->activeSelf());
  EXPECT_EQ(t.truck().localPosition(), (Vec3{6, 0, 5}));
  EXPECT_NEAR(t.truck().localEuler().y, 6, 1e-4);
  EXPECT_EQ(t.scene.inst->text, "Instruction 6");
  EXPECT_EQ(t.scene.damage->text, "3");
  EXPECT_EQ(plays(t, "Small2"), 1);
  EXPECT_EQ(m.VehicleSoundGroup.get(), t.truck().findChild("All Audio Sources"));
  EXPECT_FLOAT_EQ(t.rt.world().clock().timeScale(), 1);
  // The checkpoint manager's static pointer is checked only after one more frame, unlike the level
  // manager's, which is set from the start.
  t.rt.step();
  EXPECT_EQ(CheckPointManager::instan.get(), &t.mission());
  EXPECT_EQ(t.diagnostics(), 0);
}

// The same level number can give different cues in the two environments: 43 plays "Big3" in the
// city and nothing offroad. Rows sit next to each other where the choice changes, as offroad 43,
// 44 and 45 do.
TEST(LevelRun, InstructionCuePerEnvironmentAndLevel) {
  struct Case {
    Environment env;
    int level;
    const char* clip;  // nullptr: no cue
  } cases[] = {
      {Environment::City, 0, "Small0"},     {Environment::City, 19, "Small3"},    {Environment::City, 21, "Big1"},
      {Environment::City, 43, "Big3"},      {Environment::City, 58, "Big2"},      {Environment::Offroad, 30, "Small2"},
      {Environment::Offroad, 43, nullptr},  {Environment::Offroad, 45, "Small0"}, {Environment::Offroad, 44, "Small3"},
      {Environment::Offroad, 59, "Small2"},
  };
  for (const Case& c : cases) {
    LevelTest t(c.env, c.level);
    const auto& journal = t.rt.audio().journal();
    if (!c.clip) {
      EXPECT_TRUE(journal.empty()) << c.level;
      // A silent level has an empty journal, so the checks below that read its first entry must be
      // skipped.
      continue;
    }
    // The assertion ends the test on a wrong size, which keeps journal[0] from being read when
    // nothing was played. It also proves that the cue is the only sound so far.
    ASSERT_EQ(journal.size(), 1u) << c.level;
    EXPECT_EQ(journal[0].clip, c.clip) << c.level;
  }
}

// Level 24 shows why the environment matters: offroad it brings out "OwnTrailer" with "Cargo4", in
// the city nothing at all. The five names are checked on every row, so a part shown by mistake
// fails as well as one left out.
TEST(LevelRun, OkShowsTheStartKitStartsTheCountdownAndTheBanner) {
  struct Case {
    Environment env;
    int level;
    const char* shown;  // the child of the truck that "Ok" shows, or nullptr
    const char* cargo;
    bool hitchedCamera;
  } cases[] = {
      {Environment::City, 5, "Small5", nullptr, false},         {Environment::City, 21, "OwnTrailer", "Cargo1", true},
      {Environment::City, 43, "OwnTank", nullptr, true},        {Environment::City, 24, nullptr, nullptr, false},
      {Environment::Offroad, 24, "OwnTrailer", "Cargo4", true}, {Environment::Offroad, 55, nullptr, nullptr, false},
      {Environment::Offroad, 56, "OwnTank", nullptr, true},
  };
  for (const Case& c : cases) {
    LevelTest t(c.env, c.level);
    t.rt.step();
    t.press("Ok");
    EXPECT_FALSE(t.scene.instruction->activeSelf());
    for (const char* name : {"OwnTrailer", "OwnTank", "Small5", "Cargo1", "Cargo4"}) {
      // The null checks come first because building a std::string from a null pointer is
      // undefined. With both names null, all five children are expected to stay hidden.
      const bool expected = (c.shown && std::string(name) == c.shown) || (c.cargo && std::string(name) == c.cargo);
      EXPECT_EQ(t.truck().findChild(name)->activeSelf(), expected) << c.level << " " << name;
    }
    EXPECT_TRUE(t.manager().startTimer());
    // 150 seconds is a countdown of 2 minutes 30, set by the press itself before any frame has
    // run.
    EXPECT_FLOAT_EQ(t.manager().m_leftTime, 150);
    auto* camera = t.truck().get<ChaseCameraConfig>();
    // The camera change waits half a second: after 29 frames nothing has been applied, and the
    // 30th applies it once. Trucks without a hitched load keep their camera, so their count stays
    // 0.
    t.rt.step(29);
    EXPECT_EQ(camera->appliedCount(), 0);
    t.rt.step();
    EXPECT_EQ(camera->appliedCount(), c.hitchedCamera ? 1 : 0) << c.level;
    if (c.hitchedCamera) {
      EXPECT_EQ(camera->distance, 35);
      EXPECT_EQ(camera->height, 8);
    }
    EXPECT_EQ(t.diagnostics(), 0) << c.level;
  }
}

// City level 4 is compared with offroad level 4 and with city level 5. The animal appears only in
// the first of these, so both the environment and the level number count.
TEST(LevelRun, OkOnTheCityLetsTheAnimalOutAndSaysLetsGoButNotOffroad) {
  for (Environment env : {Environment::City, Environment::Offroad}) {
    LevelTest t(env, 4);
    t.rt.step();
    t.press("Ok");
    const bool city = env == Environment::City;
    EXPECT_EQ(t.scene.animal->activeSelf(), city);
    EXPECT_EQ(t.rt.audio().playCount("Voice3"), city ? 1 : 0);
  }
  LevelTest other(Environment::City, 5);
  other.press("Ok");
  EXPECT_FALSE(other.scene.animal->activeSelf());
}

// The last digit is split off by a space and whatever stands before it is kept whole, so 7 gives
// "0 7" and 123 gives "12 3". Values of 100 and more are not cut down to two digits.
TEST(LevelRun, CountdownLabelUsesTheDigitPattern) {
  EXPECT_EQ(LevelRunManager::countdownDigits(7), "0 7");
  EXPECT_EQ(LevelRunManager::countdownDigits(42), "4 2");
  EXPECT_EQ(LevelRunManager::countdownDigits(0), "0 0");
  EXPECT_EQ(LevelRunManager::countdownDigits(100), "10 0");
  EXPECT_EQ(LevelRunManager::countdownDigits(123), "12 3");

  LevelTest t(Environment::City, 3);
  // The countdown starts at 101 x 60 + 5 = 6065 seconds. One frame takes it just under that, so
  // flooring gives 101 minutes and 4 seconds, shown as "10 1 : 0 4".
  t.manager().s_minutes[3] = 101;
  t.manager().s_second[3] = 5;
  t.press("Ok");
  t.rt.step();
  EXPECT_EQ(t.scene.timer->text, "10 1 : 0 4");
}

// Two seconds are 120 frames; the tolerance of one allows for rounding as frame times are
// subtracted. The label must end on zeros, although flooring a slightly negative rest would give
// -1.
TEST(LevelRun, CountdownExpiryShowsZeroAndFailsOnce) {
  LevelTest t(Environment::Offroad, 3);
  t.manager().s_minutes[3] = 0;
  t.manager().s_second[3] = 2;
  t.press("Ok");
  const int frames = t.framesUntil([&] { return t.manager().isFail; });
  EXPECT_NEAR(frames, 120, 1);
  EXPECT_EQ(t.scene.timer->text, "0 0 : 0 0");
  EXPECT_TRUE(t.scene.fail->activeSelf());
  EXPECT_FALSE(t.manager().startTimer());
  EXPECT_FALSE(t.truck().findChild("All Audio Sources")->activeSelf());
  // The panel is hidden by hand so that a second fail would be seen: it would switch the panel on
  // again during the next 60 frames.
  t.scene.fail->setActive(false);
  t.rt.step(60);
  EXPECT_FALSE(t.scene.fail->activeSelf());  // no second fail
  EXPECT_EQ(t.scene.timer->text, "0 0 : 0 0");
}

// A level with no time set is untimed. The timer still counts as started after "Ok", but two
// seconds of frames bring no fail.
TEST(LevelRun, ZeroCountdownNeverFailsByTime) {
  LevelTest t(Environment::City, 3);
  t.manager().s_minutes[3] = 0;
  t.manager().s_second[3] = 0;
  t.press("Ok");
  EXPECT_TRUE(t.manager().startTimer());
  t.rt.step(120);
  EXPECT_FALSE(t.manager().isFail);
}

// The first outcome pays or fails, and later calls change neither the flags nor the panels.
// Completing adds 750, so 100 becomes 850, and the repeated LevelComp must not make it 1600.
TEST(LevelRun, FirstOutcomeDecidesInEitherOrder) {
  for (bool completeFirst : {true, false}) {
    LevelTest t(Environment::City, 3);
    t.store().set("Cash", 100);
    if (completeFirst) {
      t.manager().LevelComp();
      t.manager().LevelFailed();
      t.manager().LevelComp();
    } else {
      t.manager().LevelFailed();
      t.manager().LevelComp();
    }
    EXPECT_EQ(t.store().get("Cash"), completeFirst ? 850 : 100);
    EXPECT_EQ(t.scene.complete->activeSelf(), completeFirst);
    EXPECT_EQ(t.scene.fail->activeSelf(), !completeFirst);
    EXPECT_EQ(t.manager().isComp, completeFirst);
    EXPECT_EQ(t.manager().isFail, !completeFirst);
    // Once a save has been made, nothing may be left unwritten. On the failing path the "Cash"
    // value set above may still be pending, which is accepted as long as no save took place.
    EXPECT_FALSE(t.store().hasPendingWrites() && t.store().saveCount() > 0);
  }
}

// LevelComp called directly does not stop the countdown, so the one second still runs out within
// 70 frames. isFail then becomes true beside a completed level, which means the flag alone does
// not tell which outcome the player saw.
TEST(LevelRun, CountdownExpiryAfterCompletionMarksFailedWithoutAPanel) {
  LevelTest t(Environment::City, 3);
  t.manager().s_minutes[3] = 0;
  t.manager().s_second[3] = 1;
  t.press("Ok");
  t.manager().LevelComp();
  t.rt.step(70);
  EXPECT_TRUE(t.manager().isFail);
  EXPECT_FALSE(t.scene.fail->activeSelf());
  EXPECT_TRUE(t.scene.complete->activeSelf());
}

TEST(LevelRun, PauseStopsTheWorldAndResumeStartsIt) {
  LevelTest t(Environment::City, 3);
  t.press("Ok");
  t.rt.step(10);
  const float left = t.manager().m_leftTime;
  t.press("Pause");
  EXPECT_TRUE(t.scene.pause->activeSelf());
  EXPECT_FALSE(t.truck().findChild("All Audio Sources")->activeSelf());
  EXPECT_FLOAT_EQ(t.rt.world().clock().timeScale(), 0);
  // With a time scale of 0, ten seconds' worth of frames must take nothing off the countdown.
  // After "Resume", 60 frames take off exactly one second.
  t.rt.step(600);
  EXPECT_FLOAT_EQ(t.manager().m_leftTime, left);
  t.press("Resume");
  EXPECT_FALSE(t.scene.pause->activeSelf());
  EXPECT_TRUE(t.truck().findChild("All Audio Sources")->activeSelf());
  EXPECT_FLOAT_EQ(t.rt.world().clock().timeScale(), 1);
  t.rt.step(60);
  EXPECT_NEAR(t.manager().m_leftTime, left - 1, 1e-3);
}

// Seconds are the floored remainder after whole minutes, and the remainder keeps its sign. For
// -61.25, minutes floor from about -1.02 to -2, and the remainder -1.25 floors to -2 rather than
// wrapping round to 58.
TEST(LevelRun, TheCountdownsMinutesAndSecondsAreFloored) {
  LevelTest t(Environment::City, 3);
  const struct {
    float left;
    std::int32_t minutes, seconds;
  } cases[] = {{150, 2, 30}, {59.9f, 0, 59}, {60, 1, 0}, {0.5f, 0, 0}, {-0.5f, -1, -1}, {-61.25f, -2, -2}};
  for (const auto& c : cases) {
    t.manager().m_leftTime = c.left;
    EXPECT_EQ(t.manager().GetLeftMinutes(), c.minutes) << c.left;
    EXPECT_EQ(t.manager().GetLeftSeconds(), c.seconds) << c.left;
  }
}

TEST(LevelRun, NextWritesTheBandFlagAndLoadsTheMenuOnlyInsideTheBands) {
  struct Case {
    Environment env;
    int level;
    const char* flag;  // nullptr: outside the bands
  } cases[] = {
      {Environment::City, 19, "isnext"},     {Environment::City, 20, "isnext1"},
      {Environment::City, 59, "isnext2"},    {Environment::Offroad, 0, "isnext3"},
      {Environment::Offroad, 39, "isnext4"}, {Environment::Offroad, 45, "isnext5"},
      {Environment::City, 60, nullptr},      {Environment::Offroad, -1, nullptr},
  };
  for (const Case& c : cases) {
    // Levels outside 0 to 59 have no scene data, so the level is built as 0 and only the static
    // number is changed afterwards. "Next" must go by that number: offroad -1 writes no flag,
    // while offroad 0 would write "isnext3".
    LevelTest t(c.env, c.level < 0 || c.level > 59 ? 0 : c.level);
    MainMenu::levelNo = c.level;
    const std::string scene = t.rt.world().activeSceneName();
    t.press("Next");
    // The scene change is checked after a frame has run. The save is expected on every row, even
    // where no flag is written and the scene stays as it was.
    t.rt.step();
    EXPECT_EQ(t.store().saveCount(), 1) << c.level;
    EXPECT_FALSE(t.store().hasPendingWrites());
    for (const char* key : {"isnext", "isnext1", "isnext2", "isnext3", "isnext4", "isnext5"})
      EXPECT_EQ(t.store().get(key), c.flag && std::string(key) == c.flag ? 1 : 0) << c.level << " " << key;
    EXPECT_EQ(t.rt.world().activeSceneName(), c.flag ? "MainMenu" : scene) << c.level;
  }
}

// Reloading must give a new manager, so the old address is kept only for comparison and is not
// read through. The countdown is back at 0 because only "Ok" sets it.
TEST(LevelRun, RestartReloadsTheLevelAndMenuLoadsBuildIndexZero) {
  LevelTest t(Environment::City, 3);
  t.press("Ok");
  LevelRunManager* first = &t.manager();
  t.press("Restart");
  t.rt.step(2);
  EXPECT_EQ(t.rt.world().activeSceneName(), "GamePlay");
  ASSERT_TRUE(GameManager::instance);
  EXPECT_NE(GameManager::instance.get(), first);
  EXPECT_TRUE(t.scene.instruction->activeSelf());  // back at the briefing
  EXPECT_FLOAT_EQ(GameManager::instance->m_leftTime, 0);
  // A button name that has no action must leave the scene alone.
  t.press("Unknown");
  t.rt.step();
  EXPECT_EQ(t.rt.world().activeSceneName(), "GamePlay");
  t.press("Menu");
  t.rt.step();
  EXPECT_EQ(t.rt.world().activeSceneName(), "MainMenu");
}

// A short list is reported by name, index and size, and the press carries on: the briefing closes
// while the countdown stays at 0. The seconds entry for level 3 still exists but is not used on
// its own.
TEST(LevelRun, MissingPerLevelDataIsReportedAndSkipped) {
  LevelTest t(Environment::City, 3);
  t.manager().s_minutes.resize(2);
  t.manager().Levelno = 3;
  t.press("Ok");
  EXPECT_FALSE(t.scene.instruction->activeSelf());
  EXPECT_FLOAT_EQ(t.manager().m_leftTime, 0);
  EXPECT_TRUE(t.logged("GameManager.s_minutes: has no element 3 (it holds 2)"));

  MainMenu::levelNo = 75;
  LevelTest beyond(Environment::Offroad, 75);
  EXPECT_GE(beyond.diagnostics(), 2);  // Instruction and Levels have no element 75
  // With no data for level 75 there is no countdown to expire, so pressing "Ok" and running on
  // must not fail the level.
  beyond.press("Ok");
  beyond.rt.step(10);
  EXPECT_FALSE(beyond.manager().isFail);
}

}  // namespace
}  // namespace hauler
