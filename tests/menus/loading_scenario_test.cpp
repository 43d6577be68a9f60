// The start-up and loading screens: which scene each moves on to, and when.

#include <gtest/gtest.h>

#include "tests/support/test_runtime.h"

namespace hauler {
namespace {

// Loads the start-up and loading screens as small scenes and steps the runtime to see when the
// active scene changes. The fixture registers them together with a bare MainMenu as the target,
// and each test loads one by name.
class LoadingScreens : public ::testing::Test {
 protected:
  LoadingScreens() : rt(test::gameOptions()) {
    rt.scenes().addText("Startup", R"({"objects": [{"name": "Startup", "components": [{"type": "LL"}]}]})");
    rt.scenes().addBuilder("MainMenu", [](World& w) { w.create("Menu"); });
    rt.scenes().addText("Loading", R"({"objects": [{"name": "Screen", "components": [{"type": "Loadings1"}]}]})");
    rt.scenes().addText("Quiet", R"({"objects": [{"name": "Screen", "components": [
        {"type": "LoadScript"}, {"type": "Loading1"}, {"type": "Loading2"}]}]})");
  }
  void load(const char* name) { ASSERT_TRUE(rt.load(name)); }

  Runtime rt;
};

TEST_F(LoadingScreens, StartupMovesOnToBuildIndexOneInItsFirstFrame) {
  load("Startup");
  rt.step();
  EXPECT_EQ(rt.world().activeSceneName(), "MainMenu");
}

TEST_F(LoadingScreens, TimedLoadingScreenMovesOnAfterThreeSecondsAlsoWhenEnteredPaused) {
  rt.world().clock().setTimeScale(0);
  load("Loading");
  EXPECT_EQ(rt.world().clock().timeScale(), 1.0f);
  // Three seconds are 180 steps: the screen is still there after 179 and gone with the next.
  rt.step(3 * 60 - 1);
  EXPECT_EQ(rt.world().activeSceneName(), "Loading");
  rt.step();
  EXPECT_EQ(rt.world().activeSceneName(), "MainMenu");
}

TEST_F(LoadingScreens, QuietLoadingScreensRunTheClockAndNeverChangeTheScene) {
  load("Quiet");
  // Stopped after loading, so it is the running screen that must set the clock going again within
  // one step.
  rt.world().clock().setTimeScale(0);
  rt.step();
  EXPECT_EQ(rt.world().clock().timeScale(), 1.0f);
  // Well past the three seconds after which the timed screen moves on.
  rt.runSeconds(10);
  EXPECT_EQ(rt.world().activeSceneName(), "Quiet");
}

}  // namespace
}  // namespace hauler
