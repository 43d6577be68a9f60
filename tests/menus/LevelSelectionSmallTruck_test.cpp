// The small-truck panel's opening animation and the coin label of the level
// panels.

#include "menus/LevelSelectionSmallTruck.h"

#include <gtest/gtest.h>

#include "menus/DollarsControllers.h"
#include "platform/animation.h"
#include "platform/ui.h"
#include "tests/support/test_runtime.h"

namespace hauler {
namespace {

TEST(LevelSelectionSmallTruck, PlaysForFourRealSecondsEachTimeThePanelOpensEvenWhilePaused) {
  Runtime rt(test::gameOptions());
  SceneObject* panel = nullptr;
  AnimationPlayer* animation = nullptr;
  test::loadBuilt(rt, "MainMenu", [&](World& w) {
    animation = &w.create("Truck").add<AnimationPlayer>();
    // Starts disabled, so the enabled state checked below must come from the panel opening.
    animation->setEnabled(false);
    panel = &w.create("SmallTruckMode");
    panel->setActive(false);
    panel->add<LevelSelectionSmallTruck>([&](LevelSelectionSmallTruck& s) { s.SS1 = animation; });
  });
  // With time scale 0 a timer on scaled time would never run out, so the animation can stop only
  // by real time.
  rt.world().clock().setTimeScale(0);
  // The second round shows that the four seconds start afresh with each opening.
  for (int opening = 0; opening < 2; ++opening) {
    panel->setActive(true);
    EXPECT_TRUE(animation->enabled());
    // At 60 steps a second, 239 steps are one short of four seconds and the 240th ends the
    // animation.
    rt.step(4 * 60 - 1);
    EXPECT_TRUE(animation->enabled());
    rt.step();
    EXPECT_FALSE(animation->enabled());
    panel->setActive(false);
  }
}

TEST(DollarsControllers, ShowsTheStoredCoinsEachTimeThePanelOpens) {
  Runtime rt(test::gameOptions());
  SceneObject* panel = nullptr;
  TextLabel* label = nullptr;
  test::loadBuilt(rt, "MainMenu", [&](World& w) {
    label = &w.create("Coins").add<TextLabel>();
    panel = &w.create("Panel");
    panel->add<DollarsControllers>([&](DollarsControllers& d) { d.dollers = label; });
  });
  // Nothing the game does writes the total: without one, no bare "0".
  EXPECT_EQ(label->text, "");
  rt.settings().set("dollars", 42);
  // Changing the store or closing the panel leaves the label alone; the total is read on opening.
  panel->setActive(false);
  EXPECT_EQ(label->text, "");
  panel->setActive(true);
  EXPECT_EQ(label->text, "42");
  // A stored zero is shown as "0", unlike a missing key, which leaves the label empty.
  rt.settings().set("dollars", 0);
  panel->setActive(false);
  panel->setActive(true);
  EXPECT_EQ(label->text, "0");
}

}  // namespace
}  // namespace hauler
