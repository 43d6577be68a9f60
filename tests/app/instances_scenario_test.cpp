// Copies of the game as separate processes on one save folder, and stop
// signals sent to a running game: what the settings file holds afterwards.

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/options.h"
#include "app/run.h"
#include "engine/data_dir.h"
#include "engine/runtime.h"
#include "menus/MainMenu.h"
#include "platform/world.h"
#include "tests/support/game_process.h"
#include "tests/support/settings_file.h"

namespace hauler {
namespace {

namespace fs = std::filesystem;
using test::Game;

class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (fs::temp_directory_path() / "hauler-instances-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~TempFolder() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  [[nodiscard]] const fs::path& path() const { return path_; }
  [[nodiscard]] fs::path settings() const { return path_ / kSettingsFileName; }

 private:
  fs::path path_;
};

// Every completed level pays this much "Cash".
constexpr std::int64_t kReward = 750;

// A row of an autoplay table: its cash column is what its own level earned,
// whatever other copies saved meanwhile.
struct Row {
  std::string env;
  int level = 0;
  bool completed = false;
  std::int64_t cash = -1;
};

std::vector<Row> tableRows(const std::string& output) {
  std::vector<Row> rows;
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    Row r;
    std::string truck, outcome;
    if (!(words >> r.env >> r.level >> truck >> outcome)) continue;
    if (r.env != "city" && r.env != "offroad" && r.env != "parking") continue;
    r.completed = outcome == "completed";
    for (std::string word; words >> word;) r.cash = std::atoll(word.c_str());
    rows.push_back(r);
  }
  return rows;
}

// The band keys the unlock writers raise, by environment.
const std::map<std::string, std::vector<std::string>> kBandKeys = {
    {"city", {"Levels_no", "Levels_no1", "Levels_no2"}},
    {"offroad", {"Off_Levels_no", "Off_Levels_no1", "Off_Levels_no2"}},
    {"parking", {"Park_Levels_no", "Park_Levels_no1"}},
};

// What one run after the other would leave: the sum of the cash and the
// highest level opened in each band.
std::map<std::string, std::int64_t> expectedFile(const std::vector<Row>& rows) {
  std::map<std::string, std::int64_t> expected{{"Cash", 0}};
  for (const Row& r : rows) {
    if (!r.completed) continue;
    expected["Cash"] += kReward;
    if (r.level % 20 == 19) continue;
    std::int64_t& band = expected[kBandKeys.at(r.env).at(static_cast<std::size_t>(r.level / 20))];
    band = std::max<std::int64_t>(band, r.level % 20 + 1);
  }
  return expected;
}

struct InstancesCase {
  const char* what;
  std::vector<std::string> levelSets;  // one game process each
};

TEST(Instances, EveryCopyOnOneSaveFolderKeepsWhatItEarned) {
  const std::vector<InstancesCase> cases = {
      {"two, overlapping levels", {"city:0-3", "city:2-5"}},
      {"two, disjoint environments", {"city:0-2", "offroad:0-2"}},
      {"four", {"city:0-2", "city:1-4", "offroad:0-1", "parking:0-2"}},
  };
  for (const InstancesCase& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder data;
    std::vector<std::unique_ptr<Game>> games;
    for (const std::string& levels : c.levelSets)
      games.push_back(std::make_unique<Game>(
          std::vector<std::string>{"--headless", "--autoplay", levels, "--data-dir", data.path().string()}));
    std::vector<Row> rows;
    std::string outputs;
    for (auto& game : games) {
      EXPECT_EQ(game->finish(), 0) << game->output();
      const std::vector<Row> own = tableRows(game->output());
      EXPECT_FALSE(own.empty()) << game->output();
      rows.insert(rows.end(), own.begin(), own.end());
      outputs += game->output();
    }
    for (const auto& [key, value] : expectedFile(rows))
      EXPECT_EQ(test::storedValueInFile(data.settings(), key), value) << key << "\n" << outputs;
    for (const Row& r : rows) EXPECT_EQ(r.cash, r.completed ? kReward : 0) << r.env << " " << r.level;
  }
}

TEST(Instances, ABuyInOneCopyWhileAnotherEarnsCostsOnlyThePrice) {
  TempFolder data;
  Options options;
  options.dataDir = data.path().string();
  options.contentDir = HAULER_TEST_CONTENT_DIR;
  // The buyer: the menu of the real game, opened before the other copy earns.
  std::ostringstream sink;
  const std::unique_ptr<Runtime> buyer =
      makeGameRuntime(options, SaveData::PlayersFolder, printLogLines(sink, LogLevel::Quiet), sink);
  ASSERT_TRUE(loadContent(*buyer, options, sink)) << sink.str();
  {
    // Cash for the second small truck (3000), saved before either copy starts.
    buyer->settings().set("Cash", 3000);
    ASSERT_TRUE(buyer->settings().save());
  }
  std::string error;
  ASSERT_TRUE(buyer->load("MainMenu", &error)) << error;
  buyer->step();

  Game earner({"--headless", "--autoplay", "city:0-2", "--data-dir", data.path().string()});
  earner.finish();
  const std::int64_t earned = expectedFile(tableRows(earner.output()))["Cash"];
  ASSERT_GT(earned, 0) << earner.output();

  // The buyer has not read the file since: it pays from the cash it knows.
  ASSERT_TRUE(buyer->press("Play"));
  ASSERT_TRUE(buyer->press("MST"));
  MainMenu& menu = *buyer->world().findFirst<MainMenu>();
  menu.CarSelFun("Right");
  menu.Selection1("Buy");
  EXPECT_EQ(test::storedValueInFile(data.settings(), "1IsUnLock"), 1);
  EXPECT_EQ(test::storedValueInFile(data.settings(), "Cash"), earned);
}

// Blocks until `file` appears in its folder (or 60 s pass).
bool waitForFile(const fs::path& file) {
  const int fd = ::inotify_init1(IN_CLOEXEC);
  const int watch = ::inotify_add_watch(fd, file.parent_path().c_str(), IN_CREATE | IN_MOVED_TO);
  bool found = fs::exists(file);
  while (!found && watch >= 0) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 60000) <= 0) break;
    char buffer[4096];
    if (::read(fd, buffer, sizeof buffer) <= 0) break;
    found = fs::exists(file);
  }
  ::close(fd);
  return found;
}

struct SignalCase {
  const char* what;
  std::vector<std::string> args;  // --data-dir is added
  // Output that shows the run has something to save; empty: wait for the
  // settings file to be made.
  const char* ready;
  bool window;
};

TEST(Signals, EachStopSignalEndsEveryKindOfRunWithItsExitSave) {
  const std::vector<SignalCase> runs = {
      {"headless", {"--headless", "--scene", "MainMenu", "--seconds", "100000"}, "t=1.00s", false},
      // Parking level 19 opens no level, so only the exit save keeps its cash;
      // "P" is logged as each one completes.
      {"autoplay",
       {"--headless", "--log-level", "debug", "--jobs", "1", "--autoplay",
        "parking:19,19,19,19,19,19,19,19,19,19,19,19,19,19,19,19,19,19,19,19"},
       "trace: P",
       false},
      {"window", {"--windowed", "--scene", "MainMenu"}, "", true},
  };
  for (const SignalCase& run : runs) {
    for (const int sig : {SIGTERM, SIGINT, SIGHUP}) {
      SCOPED_TRACE(std::string(run.what) + ", signal " + std::to_string(sig));
      TempFolder data;
      std::vector<std::string> args = run.args;
      args.insert(args.end(), {"--data-dir", data.path().string()});
      Game game(args, run.window);
      if (*run.ready != '\0') {
        ASSERT_TRUE(game.readUntil(run.ready)) << game.output();
      } else {
        ASSERT_TRUE(waitForFile(data.settings()));
      }
      game.signal(sig);
      EXPECT_EQ(game.finish(), 128 + sig) << game.output();
      const std::vector<Row> rows = tableRows(game.output());
      if (rows.empty()) {
        // The menu's first-run writes are saved only on exit.
        EXPECT_EQ(test::storedValueInFile(data.settings(), "Cash"), 0) << game.output();
        EXPECT_EQ(test::storedValueInFile(data.settings(), "0IsUnLock"), 1) << game.output();
      } else {
        EXPECT_GE(expectedFile(rows)["Cash"], kReward);
        EXPECT_EQ(test::storedValueInFile(data.settings(), "Cash"), expectedFile(rows)["Cash"]) << game.output();
        EXPECT_NE(game.output().find("stopped"), std::string::npos) << game.output();
      }
    }
  }
}

TEST(Instances, AMenuStartedOnAFreshFolderKeepsTheCashAnotherCopyEarnedMeanwhile) {
  TempFolder data;
  Game menu({"--headless", "--scene", "MainMenu", "--seconds", "100000", "--data-dir", data.path().string()});
  ASSERT_TRUE(menu.readUntil("t=1.00s")) << menu.output();  // its first-run Cash=0 is pending
  Game earner({"--headless", "--autoplay", "parking:19", "--data-dir", data.path().string()});
  earner.finish();
  EXPECT_EQ(test::storedValueInFile(data.settings(), "Cash"), 750) << earner.output();  // its exit save
  menu.signal(SIGTERM);
  menu.finish();
  EXPECT_EQ(test::storedValueInFile(data.settings(), "Cash"), 750) << menu.output();
}

}  // namespace
}  // namespace hauler
