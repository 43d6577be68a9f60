// The scenes the level builder makes: each committed file matches what the
// builder makes of its level set, and each level loads and starts with no
// diagnostic.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "menus/MainMenu.h"
#include "tests/support/test_runtime.h"
#include "tools/levelbuilder/level_builder.h"

namespace hauler {
namespace {

const std::filesystem::path kContent = HAULER_CONTENT_DIR;

std::string readFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The first line where the two texts differ, with its number; empty when equal.
std::string firstDifference(const std::string& made, const std::string& committed) {
  std::istringstream a(made), b(committed);
  std::string lineA, lineB;
  for (int line = 1;; ++line) {
    const bool moreA = static_cast<bool>(std::getline(a, lineA));
    const bool moreB = static_cast<bool>(std::getline(b, lineB));
    if (!moreA && !moreB) return "";
    if (!moreA || !moreB || lineA != lineB)
      return "line " + std::to_string(line) + ": made '" + (moreA ? lineA : "(end)") + "', committed '" +
             (moreB ? lineB : "(end)") + "'";
  }
}

struct LevelSet {
  const char* levels;  // inside content/levels
  const char* scene;   // inside content/scenes
};

constexpr LevelSet kLevelSets[] = {
    {"city.json", "GamePlay.json"},
    {"offroad.json", "GamePlayOffroad.json"},
    {"parking.json", "GamePlayParking.json"},
    {"main_menu.json", "MainMenu.json"}};

TEST(ContentScenes, MatchTheirLevelSets) {
  for (const LevelSet& s : kLevelSets) {
    std::string text, error;
    ASSERT_TRUE(levels::buildSceneFromFile(kContent / "levels" / s.levels, text, error)) << error;
    EXPECT_EQ(firstDifference(text, readFile(kContent / "scenes" / s.scene)), "")
        << s.scene << " is out of date: run hauler_levelbuilder on levels/" << s.levels;
  }
}

std::vector<std::string> diagnostics(Runtime& rt) {
  std::vector<std::string> out;
  for (const LogLine& line : rt.log().lines())
    if (line.level == LogLine::Level::Diagnostic) out.push_back(line.text);
  return out;
}

// Every level of every level set: load it, close a mission's briefing with
// "Ok", and run a few seconds.
TEST(ContentScenes, EveryLevelStartsWithNoDiagnostic) {
  for (const LevelSet& s : kLevelSets) {
    const auto set = levels::Json::parse(readFile(kContent / "levels" / s.levels));
    if (!set.contains("levels")) continue;
    const std::string scene = set["scene"];
    for (std::size_t level = 0; level < set["levels"].size(); ++level) {
      SCOPED_TRACE(scene + " level " + std::to_string(level));
      Runtime rt(test::gameOptions());
      rt.scenes().addBuilder("MainMenu", [](World& w) { w.create("Menu"); });
      rt.scenes().addFile(scene, kContent / "scenes" / s.scene);
      MainMenu::levelNo = static_cast<std::int32_t>(level);
      MainMenu::Carnum = 0;
      std::string error;
      ASSERT_TRUE(rt.load(scene, &error)) << error;
      rt.step();
      if (set["kind"] == "mission") {
        ASSERT_TRUE(rt.press("Ok"));
      }
      rt.runSeconds(3);
      EXPECT_EQ(diagnostics(rt), std::vector<std::string>{});
    }
  }
}

}  // namespace
}  // namespace hauler
