// The level panel that shows the chosen level's instruction and highlight,
// including level numbers that have no element of their own.

#include "menus/LevelSeletion.h"

#include <gtest/gtest.h>

#include "menus/MainMenu.h"
#include "tests/support/test_runtime.h"

namespace hauler {
namespace {

// Builds a small level panel with three highlights and three instructions for a given level
// number.
class LevelSeletionTest : public ::testing::Test {
 protected:
  LevelSeletionTest() : rt(test::gameOptions()) {}
  // levelNo is static and outlives the fixture, so it is put back for the tests that follow.
  ~LevelSeletionTest() override { MainMenu::levelNo = 0; }

  // The level number is set before the scene is built because the panel reads it while loading.
  // The counter gives each load in a test its own scene name.
  LevelSeletion& load(std::int32_t level) {
    MainMenu::levelNo = level;
    LevelSeletion* panel = nullptr;
    test::loadBuilt(rt, "Panel" + std::to_string(loads++), [&](World& w) {
      SceneObject& environ = w.create("Environ");
      environ.setActive(false);
      std::vector<Ref<SceneObject>> levels, instructions;
      // Highlights start shown and instructions hidden, so the checks can tell that selectLevel()
      // also turns the other highlights off.
      for (int k = 0; k < 3; ++k) {
        levels.emplace_back(&w.create("Level" + std::to_string(k)));
        SceneObject& instruction = w.create("Instruction" + std::to_string(k));
        instruction.setActive(false);
        instructions.emplace_back(&instruction);
      }
      panel = &w.create("LevelPanel").add<LevelSeletion>([&](LevelSeletion& l) {
        l.levels = levels;
        l.Instructions = instructions;
        l.environ = &environ;
      });
    });
    return *panel;
  }
  static std::vector<bool> active(const std::vector<Ref<SceneObject>>& objects) {
    std::vector<bool> out;
    for (const auto& o : objects) out.push_back(o->activeSelf());
    return out;
  }

  Runtime rt;
  int loads = 0;
};

TEST_F(LevelSeletionTest, ShowsTheInstructionAndHighlightOfTheChosenLevel) {
  LevelSeletion& panel = load(2);
  EXPECT_EQ(LevelSeletion::Instance.get(), &panel);
  EXPECT_TRUE(panel.environ->activeSelf());
  // Levels count from 1 here and elements from 0, so level 2 shows element 1.
  EXPECT_EQ(active(panel.Instructions), (std::vector<bool>{false, true, false}));
  panel.selectLevel();
  EXPECT_EQ(active(panel.levels), (std::vector<bool>{false, true, false}));
}

// Level 0 has no element before it, and a level past the arrays none at all:
// both are reported and nothing is shown, instead of reading outside.
TEST_F(LevelSeletionTest, LevelsWithoutAnElementAreReportedAndShowNothing) {
  // These give the elements -1, 3 and -4, which lie on both sides of the valid range 0 to 2.
  for (std::int32_t level : {0, 4, -3}) {
    // Without clearing, a report from an earlier pass could be mistaken for one of this pass.
    rt.log().clear();
    LevelSeletion& panel = load(level);
    panel.selectLevel();
    EXPECT_TRUE(panel.environ->activeSelf()) << level;
    EXPECT_EQ(active(panel.Instructions), (std::vector<bool>{false, false, false})) << level;
    // The highlights began shown, so all false means that selectLevel() hid them even though it
    // had no element to show.
    EXPECT_EQ(active(panel.levels), (std::vector<bool>{false, false, false})) << level;
    const std::string missing = "has no element " + std::to_string(level - 1) + " (it holds 3)";
    EXPECT_TRUE(rt.log().contains("LevelPanel: LevelSeletion.Instructions: " + missing)) << level;
    EXPECT_TRUE(rt.log().contains("LevelPanel: LevelSeletion.levels: " + missing)) << level;
  }
}

TEST_F(LevelSeletionTest, TheLatestPanelHoldsTheSlotAndAnUnloadedOneLeavesItEmpty) {
  LevelSeletion& first = load(1);
  EXPECT_EQ(LevelSeletion::Instance.get(), &first);
  // The comparison with the first panel is done before this load, and its reference is not used
  // afterwards.
  LevelSeletion& second = load(1);
  EXPECT_EQ(LevelSeletion::Instance.get(), &second);
  // Loading a scene without a panel must leave the static slot empty rather than pointing at the
  // unloaded one.
  test::loadBuilt(rt, "Empty", [](World&) {});
  EXPECT_TRUE(LevelSeletion::Instance.empty());
}

}  // namespace
}  // namespace hauler
