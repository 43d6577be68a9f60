// The lock displays of the level selection panels: the overlays hidden for
// the stored progress of each band, and stored progress that runs past the
// overlays the scene holds.

#include "menus/LevelLockImages.h"

#include <gtest/gtest.h>

#include "menus/LevelLockOffroadScript.h"
#include "menus/LevelLockParkingScript.h"
#include "tests/support/test_runtime.h"

namespace hauler {
namespace {

class LockDisplayTest : public ::testing::Test {
 protected:
  LockDisplayTest() : rt(test::gameOptions()) {}

  std::vector<Ref<SceneObject>> overlays(World& w, const std::string& band, int count) {
    std::vector<Ref<SceneObject>> out;
    for (int k = 1; k <= count; ++k) out.emplace_back(&w.create(band + std::to_string(k)));
    return out;
  }
  // How many overlays of the band are still shown, and that they are the
  // last ones (local levels from the first closed one on).
  static int shown(const std::vector<Ref<SceneObject>>& band) {
    int count = 0;
    bool hiddenAfterShown = false;
    for (const auto& o : band) {
      if (o->activeSelf())
        ++count;
      else if (count > 0)
        hiddenAfterShown = true;
    }
    return hiddenAfterShown ? -1 : count;
  }
  int diagnostics() {
    int n = 0;
    for (const LogLine& line : rt.world().log().lines()) n += line.level == LogLine::Level::Diagnostic;
    return n;
  }

  Runtime rt;
};

TEST_F(LockDisplayTest, EachBandHidesTheOverlaysOfItsOpenLevels) {
  rt.settings().set("Levels_no", 3);
  rt.settings().set("Levels_no2", 19);
  rt.settings().set("Off_Levels_no1", 1);
  rt.settings().set("Park_Levels_no", 7);
  LevelLockImages* city = nullptr;
  LevelLockOffroadScript* offroad = nullptr;
  LevelLockParkingScript* parking = nullptr;
  test::loadBuilt(rt, "MainMenu", [&](World& w) {
    city = &w.create("CityLocks").add<LevelLockImages>([&](LevelLockImages& l) {
      l.levels = overlays(w, "SC", 19);
      l.levels1 = overlays(w, "BC", 19);
      l.levels2 = overlays(w, "OC", 19);
    });
    offroad = &w.create("OffroadLocks").add<LevelLockOffroadScript>([&](LevelLockOffroadScript& l) {
      l.levels = overlays(w, "SO", 19);
      l.levels1 = overlays(w, "BO", 19);
      l.levels2 = overlays(w, "OO", 19);
    });
    parking = &w.create("ParkingLocks").add<LevelLockParkingScript>([&](LevelLockParkingScript& l) {
      l.levels = overlays(w, "SP", 19);
      l.levels1 = overlays(w, "BP", 19);
    });
  });
  rt.step();
  EXPECT_EQ(shown(city->levels), 16);  // local levels 0 to 3 open
  EXPECT_EQ(shown(city->levels1), 19);
  EXPECT_EQ(shown(city->levels2), 0);
  EXPECT_EQ(shown(offroad->levels), 19);
  EXPECT_EQ(shown(offroad->levels1), 18);
  EXPECT_EQ(shown(offroad->levels2), 19);
  EXPECT_EQ(shown(parking->levels), 12);
  EXPECT_EQ(shown(parking->levels1), 19);
  EXPECT_EQ(diagnostics(), 0);

  const std::vector<std::string> expected{"No: 3", "No: 0", "No: 19", "No: 0", "No: 1", "No: 0"};
  std::vector<std::string> lines;
  for (const LogLine& line : rt.log().lines()) lines.push_back(line.text);
  EXPECT_EQ(lines, expected);  // the parking display logs nothing
}

TEST_F(LockDisplayTest, OverlaysAreNeverShownAgainByTheDisplay) {
  rt.settings().set("Levels_no", 2);
  LevelLockImages* city = nullptr;
  SceneObject* panel = nullptr;
  test::loadBuilt(rt, "MainMenu", [&](World& w) {
    panel = &w.create("SCityLevelSelection");
    city = &panel->add<LevelLockImages>([&](LevelLockImages& l) { l.levels = overlays(w, "SC", 19); });
  });
  rt.step();
  rt.settings().set("Levels_no", 0);
  panel->setActive(false);
  panel->setActive(true);
  rt.step();
  EXPECT_EQ(shown(city->levels), 17);
}

TEST_F(LockDisplayTest, ProgressBeyondTheOverlaysIsReportedOnceAndTheRestHidden) {
  rt.settings().set("Levels_no", 12);
  rt.settings().set("Levels_no1", -4);
  LevelLockImages* city = nullptr;
  test::loadBuilt(rt, "MainMenu", [&](World& w) {
    city = &w.create("CityLocks").add<LevelLockImages>([&](LevelLockImages& l) {
      l.levels = overlays(w, "SC", 5);
      l.levels[2] = nullptr;
      l.levels1 = overlays(w, "BC", 3);
    });
  });
  rt.step();
  EXPECT_FALSE(city->levels[4]->activeSelf());
  EXPECT_EQ(diagnostics(), 2);  // the empty element and the end of the array
  EXPECT_TRUE(rt.log().contains("CityLocks: LevelLockImages.levels: has no element 5 (it holds 5)"))
      << rt.log().lines().back().text;
  EXPECT_EQ(shown(city->levels1), 3);  // a negative value opens nothing
}

}  // namespace
}  // namespace hauler
