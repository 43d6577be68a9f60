// The build's scenes: every scene of the build list loads with no
// diagnostic, and the start-up chain ends in the menu with the ad manager
// kept across the loads.

#include <gtest/gtest.h>

#include "menus/MainMenu.h"
#include "services/ADManager.h"
#include "tests/support/test_runtime.h"

namespace hauler {
namespace {

// Drives one Runtime per test through the scenes of build.json, using the fixture's loaded build
// list. The tests check the list's order, load scenes by name, advance frames or simulated
// seconds, and then read the active scene's name from the world. Diagnostics build up in the
// runtime's log, which the tests here don't clear, so one check at a test's end covers all its
// loads.
const std::filesystem::path kContent = HAULER_CONTENT_DIR;

class BuildScenes : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    // A fatal failure here makes GoogleTest skip the test body, so no test runs on a list that
    // failed to load.
    ASSERT_TRUE(rt.scenes().loadBuildList(kContent / "build.json", error)) << error;
  }

  // Returns the texts rather than a count, so a failed comparison with the empty vector prints the
  // messages themselves.
  std::vector<std::string> diagnostics() {
    std::vector<std::string> out;
    for (const LogLine& line : rt.log().lines())
      if (line.level == LogLine::Level::Diagnostic) out.push_back(line.text);
    return out;
  }

  Runtime rt{test::gameOptions()};
};

TEST_F(BuildScenes, TheListHoldsTheGamesScenesInOrder) {
  const std::vector<std::string> expected = {"Startup",         "Loading",         "MainMenu", "GamePlay",
                                             "GamePlayOffroad", "GamePlayParking", "Demo"};
  ASSERT_EQ(rt.scenes().count(), static_cast<int>(expected.size()));
  for (int i = 0; i < rt.scenes().count(); ++i) EXPECT_EQ(rt.scenes().nameAt(i), expected[static_cast<std::size_t>(i)]);
}

TEST_F(BuildScenes, EverySceneLoadsAndRunsItsFirstFrameWithNoDiagnostic) {
  for (int i = 0; i < rt.scenes().count(); ++i) {
    const std::string name = rt.scenes().nameAt(i);
    SCOPED_TRACE(name);
    std::string error;
    ASSERT_TRUE(rt.load(name, &error)) << error;
    rt.step();
  }
  EXPECT_EQ(diagnostics(), std::vector<std::string>{});
}

TEST_F(BuildScenes, StartUpLeadsThroughTheLoadingScreenToTheMenu) {
  ASSERT_TRUE(rt.load(rt.scenes().nameAt(0)));
  // The switch to "Loading" must be complete within two frames of the first scene's load.
  rt.step(2);
  EXPECT_EQ(rt.world().activeSceneName(), "Loading");
  rt.runSeconds(6.5);
  EXPECT_EQ(rt.world().activeSceneName(), "MainMenu");
  EXPECT_NE(ADManager::Instance(rt.world()), nullptr);
  EXPECT_NE(rt.world().findNamed("MainMenuPanal"), nullptr);
  EXPECT_EQ(diagnostics(), std::vector<std::string>{});
}

// From the menu: a truck class, an environment, the first level; the level
// scene opens 7 seconds later with the chosen level and truck.
TEST_F(BuildScenes, TheMenuStartsTheFirstLevelOfEachEnvironment) {
  struct Road {
    const char* truckClass;
    const char* environment;
    const char* levelButton;
    const char* scene;
    std::int32_t level;
  };
  for (const Road& road :
       {Road{"MST", "SCLS", "LevelSC0", "GamePlay", 0}, Road{"MST", "SOLS", "LevelSO0", "GamePlayOffroad", 0},
        Road{"MST", "SPLS", "LevelSP0", "GamePlayParking", 0}}) {
    SCOPED_TRACE(road.scene);
    // The round before ended in a level scene, so each road starts from a newly loaded menu.
    ASSERT_TRUE(rt.load("MainMenu"));
    rt.step();
    for (const char* button : {"Play", road.truckClass, "Select", road.environment, road.levelButton}) {
      EXPECT_TRUE(rt.press(button)) << button;
      // Each press gets a frame to take effect before the next button is looked for.
      rt.step();
    }
    // Half a second more than the 7-second delay, so the level scene is already active when
    // checked.
    rt.runSeconds(7.5);
    EXPECT_EQ(rt.world().activeSceneName(), road.scene);
    EXPECT_EQ(MainMenu::levelNo, road.level);
  }
  EXPECT_EQ(diagnostics(), std::vector<std::string>{});
}

}  // namespace
}  // namespace hauler
