// The parking run manager: level set-up on the first frame, the level's
// buttons and hand brake, and the outcome with its single completion reward.

#include <gtest/gtest.h>

#include <memory>

#include "engine/memory_store.h"
#include "menus/MainMenu.h"
#include "tests/missions/parking_scene.h"
#include "tests/support/test_runtime.h"

namespace hauler {
namespace {

using test::ParkingScene;

// Fixture that owns one Runtime and the parking scene built in it. Tests call start(), which sets
// the static menu choice, loads the scene and runs one frame, and then press buttons through
// s.manager. Tests that loop over levels or seeds build a Runtime of their own in each pass, so
// that sounds, logs and saved values from one case can't satisfy the next.
class ParkingTest : public ::testing::Test {
 protected:
  ParkingTest() : rt(options(store)) {
    // The menu choice is static and outlives a test, so each test starts again from level 0 and
    // truck 0.
    MainMenu::levelNo = 0;
    MainMenu::Carnum = 0;
  }
  // Ownership of the store moves into the options, while the raw pointer stays behind for checks.
  // It must not be used after the store's owner is gone. Static, because it runs while the fixture
  // is still being constructed.
  static RuntimeOptions options(MemoryStore*& store) {
    RuntimeOptions o = test::gameOptions();
    auto owned = std::make_unique<MemoryStore>();
    store = owned.get();
    o.settings = std::move(owned);
    return o;
  }
  // Loads the parking level for a level and truck and runs its first frame.
  void start(int level, int truck = 0, const std::function<void(ParkingScene&)>& tweak = {}) {
    // The choice has to be in place before the load, because the manager takes its level and truck
    // from it on the first frame.
    MainMenu::levelNo = level;
    MainMenu::Carnum = truck;
    rt.scenes().addBuilder("MainMenu", [](World& w) { w.create("Menu"); });
    // This builder runs again on every reload, so it captures tweak by value: start() has returned
    // by then. Refilling s keeps its pointers on the newest scene, and builds counts the loads.
    test::loadBuilt(rt, "GamePlayParking", [this, tweak](World& w) {
      s = ParkingScene{};
      ++builds;
      test::buildParkingScene(w, s);
      if (tweak) tweak(s);
    });
    rt.step();
  }
  // Must stay declared before rt. Members initialise in declaration order, so with the two swapped
  // this nullptr would overwrite the pointer that options() had just stored.
  MemoryStore* store = nullptr;
  Runtime rt;
  ParkingScene s;
  int builds = 0;
};

// Level 7 and truck 1 differ from the defaults of 0, so a manager that ignored the menu choice
// would fail here. The neighbours, level 6 and truck 0, must stay hidden.
TEST_F(ParkingTest, FirstFrameBuildsTheChosenLevelAndTruckAtTheLevelsOwnStartPoint) {
  start(7, 1);
  EXPECT_EQ(GameManagerParking::instance.get(), s.manager);
  EXPECT_EQ(s.manager->Levelno, 7);
  EXPECT_EQ(s.manager->Carno, 1);
  EXPECT_TRUE(s.env->activeSelf());
  EXPECT_TRUE(s.levels[7]->activeSelf());
  EXPECT_FALSE(s.levels[6]->activeSelf());
  EXPECT_TRUE(s.trucks[1]->activeSelf());
  EXPECT_FALSE(s.trucks[0]->activeSelf());
  EXPECT_EQ(s.manager->ActiveTruck.get(), s.trucks[1]);
  EXPECT_EQ(s.trucks[1]->localPosition(), (Vec3{7, 0, 14}));
  EXPECT_EQ(s.trucks[1]->localEuler(), (Vec3{0, 7, 0}));
  EXPECT_FLOAT_EQ(rt.world().clock().timeScale(), 1);
  EXPECT_FALSE(rt.audio().paused());
}

TEST_F(ParkingTest, CueFollowsTheLevelModuloFourForLevelsZeroToThirtyNine) {
  for (int level = 0; level < 40; ++level) {
    SCOPED_TRACE(level);
    Runtime fresh(test::gameOptions());
    MainMenu::levelNo = level;
    test::loadBuilt(fresh, "GamePlayParking", [](World& w) {
      ParkingScene scene;
      test::buildParkingScene(w, scene);
    });
    fresh.step();
    EXPECT_EQ(fresh.audio().playCount("Small" + std::to_string(level % 4)), 1);
    // Exactly one journal entry means that no second cue played next to the expected one; level
    // 39, for example, gives 39 % 4 = 3 and only Small3.
    EXPECT_EQ(fresh.audio().journal().size(), 1u);
  }
}

TEST_F(ParkingTest, LevelsOutsideTheParkingRangePlayNoCue) {
  // The nearest values on either side of the valid range 0 to 39.
  for (int level : {40, -1}) {
    SCOPED_TRACE(level);
    Runtime fresh(test::gameOptions());
    MainMenu::levelNo = level;
    test::loadBuilt(fresh, "GamePlayParking", [](World& w) {
      ParkingScene scene;
      test::buildParkingScene(w, scene);
    });
    fresh.step();
    EXPECT_TRUE(fresh.audio().journal().empty());
    // The missing level group is reported, not read out of bounds.
    EXPECT_TRUE(test::hasDiagnostic(fresh.log(), "Manager: GameManagerParking.Levels: has no element"));
  }
}

TEST_F(ParkingTest, FloorGetsOneOfItsMaterialsAndASingleMaterialEveryTime) {
  for (std::uint32_t seed = 1; seed <= 5; ++seed) {
    RuntimeOptions o = test::gameOptions();
    // Different seeds vary the random pick, while each single run stays repeatable.
    o.seed = seed;
    Runtime fresh(std::move(o));
    ParkingScene one, several;
    test::loadBuilt(fresh, "Single", [&](World& w) { test::buildParkingScene(w, one); });
    fresh.step();
    EXPECT_EQ(one.floor->get<MeshRenderer>()->material.name, "Asphalt");
    test::loadBuilt(fresh, "Several", [&](World& w) {
      test::buildParkingScene(w, several);
      // The list is replaced inside the builder because the floor is chosen on the first frame,
      // after the builder has run.
      several.manager->M1 = {test::floorMaterial("A"), test::floorMaterial("B"), test::floorMaterial("C")};
    });
    fresh.step();
    const std::string chosen = several.floor->get<MeshRenderer>()->material.name;
    // Only membership is checked, so the test doesn't depend on which material a given seed picks.
    EXPECT_TRUE(chosen == "A" || chosen == "B" || chosen == "C") << chosen;
  }
}

// Each case breaks one piece of scene data or one index before the first frame. The diagnostic
// must name the field concerned, and for the index cases also the index, such as 41 or 2.
TEST_F(ParkingTest, AuthoredDataFaultsAreReportedAndTheirStepSkipped) {
  struct Case {
    const char* what;
    int level, truck;
    std::function<void(ParkingScene&)> tweak;
    const char* diagnostic;
  };
  const Case cases[] = {
      {"empty floor materials", 0, 0, [](ParkingScene& p) { p.manager->M1.clear(); }, "GameManagerParking.M1"},
      {"level beyond the groups", 41, 0, {}, "GameManagerParking.Levels: has no element 41"},
      {"truck beyond the trucks", 0, 2, {}, "GameManagerParking.Truck: has no element 2"},
      {"no start point", 0, 0, [](ParkingScene& p) { p.levels[0]->child(0)->setTag("Untagged"); },
       "GameManagerParking.TruckStartPosition"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Runtime fresh(test::gameOptions());
    MainMenu::levelNo = c.level;
    MainMenu::Carnum = c.truck;
    ParkingScene p;
    test::loadBuilt(fresh, "GamePlayParking", [&](World& w) {
      test::buildParkingScene(w, p);
      if (c.tweak) c.tweak(p);
    });
    fresh.step();
    EXPECT_TRUE(test::hasDiagnostic(fresh.log(), c.diagnostic));
    // The rest of the set-up still runs.
    EXPECT_TRUE(p.env->activeSelf());
  }
}

TEST_F(ParkingTest, HandBrakeButtonPressesAndReleasesThePedal) {
  start(0);
  auto* pedal = s.handBrake->get<PedalButton>();
  s.manager->HandBrakePressing();
  EXPECT_TRUE(pedal->pressing);
  s.manager->HandBrakeStopPressing();
  EXPECT_FALSE(pedal->pressing);
  // With the reference cleared, a press must end in a diagnostic instead of a null access.
  s.manager->handBrake = nullptr;
  s.manager->HandBrakePressing();
  EXPECT_TRUE(test::hasDiagnostic(rt.log(), "GameManagerParking.handBrake: is not set"));
}

TEST_F(ParkingTest, PauseStopsTimeAndSoundBehindItsPanelAndResumeRestartsThem) {
  start(0);
  s.manager->GameManagerUIFunc("Pause");
  EXPECT_TRUE(s.pause->activeSelf());
  EXPECT_TRUE(rt.audio().paused());
  EXPECT_FLOAT_EQ(rt.world().clock().timeScale(), 0);
  // Read after the pause, so any scaled time that passes in the next ten frames would show as a
  // difference.
  const Ticks before = rt.world().clock().scaledNow();
  rt.step(10);
  EXPECT_EQ(rt.world().clock().scaledNow(), before);
  s.manager->GameManagerUIFunc("Resume");
  EXPECT_FALSE(s.pause->activeSelf());
  EXPECT_FALSE(rt.audio().paused());
  EXPECT_FLOAT_EQ(rt.world().clock().timeScale(), 1);
}

TEST_F(ParkingTest, RestartReloadsTheParkingSceneAndMenuLoadsBuildIndexZero) {
  start(0);
  s.manager->GameManagerUIFunc("Restart");
  // The load is checked after a further frame. That frame also lets the builder refill s, so the
  // "Menu" press below goes to the new manager.
  rt.step();
  EXPECT_EQ(rt.world().activeSceneName(), "GamePlayParking");
  // One build from start() and one from the restart.
  EXPECT_EQ(builds, 2);
  s.manager->GameManagerUIFunc("Menu");
  rt.step();
  EXPECT_EQ(rt.world().activeSceneName(), "MainMenu");
}

// The cases sit on the band edges: 0 and 19 set IsNext, 20 and 39 set IsNext1, and 40 and -1 fall
// outside both.
TEST_F(ParkingTest, NextSetsTheFlagOfTheFinishedLevelsBandSavesAndOpensTheMenu) {
  struct Case {
    int level;
    const char* key;  // nullptr: nothing happens
  };
  for (const Case c : {Case{0, "IsNext"}, Case{19, "IsNext"}, Case{20, "IsNext1"}, Case{39, "IsNext1"},
                       Case{40, nullptr}, Case{-1, nullptr}}) {
    SCOPED_TRACE(c.level);
    MemoryStore* st = nullptr;
    Runtime fresh(options(st));
    fresh.scenes().addBuilder("MainMenu", [](World& w) { w.create("Menu"); });
    ParkingScene p;
    test::loadBuilt(fresh, "GamePlayParking", [&](World& w) { test::buildParkingScene(w, p); });
    fresh.step();
    // Set after the first frame, which shows that "Next" goes by the menu's current level and not
    // by the one the scene was built with.
    MainMenu::levelNo = c.level;
    // Counted just before the press, so saves made during set-up don't matter.
    const int saves = st->saveCount();
    p.manager->GameManagerUIFunc("Next");
    fresh.step();
    if (c.key) {
      EXPECT_EQ(st->savedValues().at(c.key), 1);
      EXPECT_EQ(fresh.world().activeSceneName(), "MainMenu");
    } else {
      EXPECT_EQ(st->saveCount(), saves);
      EXPECT_FALSE(st->has("IsNext") || st->has("IsNext1"));
      EXPECT_EQ(fresh.world().activeSceneName(), "GamePlayParking");
    }
  }
}

TEST_F(ParkingTest, OtherButtonNamesDoNothing) {
  start(0);
  // Names must match exactly: a different case, a trailing space or an empty name selects no
  // button.
  for (const char* name : {"", "pause", "Ok", "Next "}) s.manager->GameManagerUIFunc(name);
  rt.step();
  EXPECT_FALSE(s.pause->activeSelf());
  EXPECT_FLOAT_EQ(rt.world().clock().timeScale(), 1);
  EXPECT_EQ(rt.world().activeSceneName(), "GamePlayParking");
  EXPECT_FALSE(store->hasPendingWrites());
}

TEST_F(ParkingTest, CompletionPaysOnceShowsItsPanelAndPausesSound) {
  start(0);
  store->set("Cash", 100);
  s.manager->LevelComp();
  s.manager->LevelComp();
  // 100 plus one reward of 750. A second payment would give 1600.
  EXPECT_EQ(store->get("Cash"), 850);
  EXPECT_TRUE(s.manager->isComp);
  EXPECT_TRUE(s.complete->activeSelf());
  EXPECT_TRUE(rt.audio().paused());
  s.manager->LevelFailed();
  EXPECT_FALSE(s.manager->isFail);
  EXPECT_FALSE(s.fail->activeSelf());
}

TEST_F(ParkingTest, AFailedLevelNeitherPaysNorCompletes) {
  start(0);
  s.manager->LevelFailed();
  EXPECT_TRUE(s.manager->isFail);
  EXPECT_TRUE(s.fail->activeSelf());
  EXPECT_TRUE(rt.audio().paused());
  s.manager->LevelComp();
  EXPECT_EQ(store->get("Cash"), 0);
  // A missing key also reads as 0, so this check is what proves that nothing was written.
  EXPECT_FALSE(store->has("Cash"));
  EXPECT_FALSE(s.manager->isComp);
  EXPECT_FALSE(s.complete->activeSelf());
}

}  // namespace
}  // namespace hauler
