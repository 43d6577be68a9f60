// The autoplay's command line: --autoplay ENV:LEVELS, --truck N, --soak N and --crash, their
// one-line errors, and the run refusing an environment whose level scene is
// not in the build.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/options.h"
#include "app/run.h"

namespace hauler {
namespace {

namespace fs = std::filesystem;

TEST(AutoplayOptions, ReadsTheLevelsAndTheTruck) {
  const ParseResult r = parseOptions({"--headless", "--autoplay", "city:3,7", "--truck", "4"});
  ASSERT_EQ(r.error, "");
  // The parser expands the list after the colon into one entry per level, in the order written:
  // city:3,7 becomes City 3 followed by City 7.
  const std::vector<AutoplayLevel> levels{{AutoplayEnv::City, 3}, {AutoplayEnv::City, 7}};
  EXPECT_EQ(r.options.autoplay, levels);
  EXPECT_EQ(r.options.truck, 4);
  EXPECT_TRUE(parseOptions({}).options.autoplay.empty());
  // Without --truck the field tests false, and without --soak the count stays 0. Zero is a value
  // --soak itself refuses, so it can only mean that no soak was asked for.
  EXPECT_FALSE(parseOptions({"--autoplay", "all"}).options.truck);
  EXPECT_EQ(parseOptions({"--autoplay", "all"}).options.soak, 0);
  EXPECT_EQ(parseOptions({"--headless", "--autoplay", "all", "--soak", "20"}).options.soak, 20);
  EXPECT_TRUE(parseOptions({"--headless", "--autoplay", "all", "--crash"}).options.crash);
  EXPECT_FALSE(parseOptions({"--autoplay", "all"}).options.crash);
  // --truck is accepted with --level as well as with --autoplay. Here level holds a single
  // environment and number, not a list.
  const ParseResult level = parseOptions({"--level", "city:25", "--truck", "3"});
  ASSERT_EQ(level.error, "");
  EXPECT_EQ(level.options.level, (AutoplayLevel{AutoplayEnv::City, 25}));
  EXPECT_EQ(level.options.truck, 3);
}

TEST(AutoplayOptions, BadValuesGiveOneLineNamingTheOption) {
  // Each row is a whole command line and its complete error text. The loop compares for equality,
  // so changing the wording or a limit in the parser means changing the row too. The numeric rows
  // sit at the edges: 60 is one past city's last level 59, and 0 and 1001 lie just outside the 1
  // to 1000 passes.
  const struct {
    std::vector<std::string> args;
    const char* error;
  } cases[] = {
      {{"--autoplay"}, "option --autoplay needs a value"},
      {{"--autoplay", "town:1"},
       "option --autoplay: 'town:1' is not ENV:LEVELS with ENV city, offroad or parking, nor all"},
      {{"--autoplay", "city:60"}, "option --autoplay: level 60 is outside city levels 0-59"},
      {{"--autoplay", "city:1", "--truck", "-1"}, "option --truck: '-1' is not a truck number from 0 to 2147483647"},
      {{"--autoplay", "city:1", "--truck", "two"}, "option --truck: 'two' is not a truck number from 0 to 2147483647"},
      {{"--autoplay", "city:1", "--truck"}, "option --truck needs a value"},
      {{"--truck", "3"}, "option --truck needs --autoplay or --level"},
      {{"--level", "city:3-4"}, "option --level: 'city:3-4' is not one level such as city:25"},
      {{"--level", "parking:40"}, "option --level: level 40 is outside parking levels 0-39"},
      {{"--level", "city:1", "--scene", "MainMenu"}, "option --level cannot be combined with --autoplay or --scene"},
      {{"--autoplay", "all", "--soak", "0"}, "option --soak: '0' is not a number of passes from 1 to 1000"},
      {{"--autoplay", "all", "--soak", "1001"}, "option --soak: '1001' is not a number of passes from 1 to 1000"},
      {{"--autoplay", "all", "--soak", "2x"}, "option --soak: '2x' is not a number of passes from 1 to 1000"},
      {{"--soak", "20"}, "option --soak needs --autoplay"},
      {{"--crash"}, "option --crash needs --autoplay"},
      {{"--autoplay", "all", "--crash", "--soak", "2"}, "option --crash cannot be combined with --soak"},
  };
  for (const auto& c : cases) {
    const ParseResult r = parseOptions(c.args);
    EXPECT_EQ(r.error, c.error) << c.args.back();
  }
}

TEST(AutoplayOptions, HelpNamesTheOptions) {
  EXPECT_NE(usage().find("--autoplay ENV:LEVELS"), std::string::npos);
  EXPECT_NE(usage().find("--truck N"), std::string::npos);
  EXPECT_NE(usage().find("--soak N"), std::string::npos);
}

TEST(AutoplayRun, AnEnvironmentWithoutItsSceneInTheBuildFailsWithAClearError) {
  // The process id in the folder name keeps test processes running at the same time out of each
  // other's files.
  const fs::path content = fs::temp_directory_path() / ("hauler_autoplay_" + std::to_string(::getpid()));
  fs::create_directories(content / "scenes");
  // The stream is a temporary, destroyed at the end of the statement, so the file is flushed and
  // closed before the run reads it. The scenes folder has to exist by now, because ofstream
  // creates no folders.
  std::ofstream(content / "scenes" / "menu.json") << R"({"objects": []})";
  std::ofstream(content / "build.json") << R"({"scenes": [{"name": "MainMenu", "file": "scenes/menu.json"}]})";
  // Parking level 0 is within range, so parsing succeeds. Only the run finds that the build list
  // holds MainMenu and no parking scene.
  const ParseResult parsed = parseOptions({"--autoplay", "parking:0", "--content", content.string()});
  ASSERT_EQ(parsed.error, "");
  std::ostringstream out, err;
  EXPECT_EQ(runAutoplay(parsed.options, out, err), 1);
  EXPECT_EQ(err.str(), "hauler: --autoplay: the parking level scene 'GamePlayParking' is not in the build\n");
  EXPECT_EQ(out.str(), "");
  fs::remove_all(content);
}

}  // namespace
}  // namespace hauler
