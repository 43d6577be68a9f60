// A save that fails while the game runs: the player and the debug log are
// told why, and the game plays on.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "app/run.h"
#include "engine/memory_store.h"
#include "tests/support/test_runtime.h"

namespace hauler {
namespace {

namespace fs = std::filesystem;

// Saving is made to fail in two ways: a store told to refuse its next save, and a headless run
// whose data folder lies beneath a plain file. The first test compares the value the game sees,
// the value last saved and the log, then saves again to show that nothing stays broken. The second
// judges a whole run by its exit status and its two output streams.
const fs::path kContent = fs::path(__FILE__).parent_path().parent_path().parent_path() / "content";

TEST(SaveFailures, AFailedSaveInTheGameIsLoggedAndTheGameRunsOn) {
  auto owned = std::make_unique<MemoryStore>(MemoryStore::Values{{"Cash", 100}});
  // Taken before the store moves into the options. The runtime owns the store from then on, so
  // this reference is good only while rt lives.
  MemoryStore& store = *owned;
  RuntimeOptions options = test::gameOptions();
  options.settings = std::move(owned);
  int afterSave = 0;  // the browser copies the store to its storage then
  options.afterSave = [&afterSave] { ++afterSave; };
  Runtime rt(std::move(options));
  test::loadBuilt(rt, "Garage", [](World& w) { w.create("Truck"); });
  rt.step();

  // Just one failure is queued, so the second save further down succeeds with no reset.
  store.failNextSaves(1, "Could not save settings to \"settings.db\": database or disk is full");
  StoredSettings& seenByTheGame = rt.world().settings();
  seenByTheGame.set("Cash", 850);
  EXPECT_FALSE(seenByTheGame.save());
  EXPECT_EQ(seenByTheGame.lastError(), "Could not save settings to \"settings.db\": database or disk is full");
  EXPECT_EQ(rt.log().count("Settings: Could not save settings to \"settings.db\": database or disk is full"), 1);
  EXPECT_EQ(store.savedValues().at("Cash"), 100);
  EXPECT_EQ(afterSave, 0);

  // A second of frames after the failure: the clock must move on and the unsaved 850 must still be
  // there to save.
  const double before = rt.world().clock().time();
  rt.step(60);
  EXPECT_GT(rt.world().clock().time(), before);
  EXPECT_EQ(seenByTheGame.get("Cash"), 850);
  EXPECT_TRUE(seenByTheGame.save());
  EXPECT_EQ(store.savedValues().at("Cash"), 850);
  EXPECT_EQ(afterSave, 1);
  // Only the failed save was reported.
  const auto& lines = rt.log().lines();
  // Counts warnings of the whole run, so one from loading or from the 60 frames would fail this
  // too.
  EXPECT_EQ(
      std::count_if(lines.begin(), lines.end(), [](const LogLine& l) { return l.level == LogLine::Level::Warning; }),
      1);
}

TEST(SaveFailures, AHeadlessRunWithAnUnusableDataFolderSaysSoAndPlays) {
  const fs::path dir = fs::temp_directory_path() / ("hauler-blocked-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  // A file where the data folder should be stops root as well.
  std::ofstream(dir / "data") << "not a folder";

  Options options;
  options.headless = true;
  options.seconds = 0.5;
  options.dataDir = (dir / "data" / "hauler").string();
  options.contentDir = kContent.string();
  std::ostringstream out, err;
  EXPECT_EQ(runHeadless(options, out, err), 0) << err.str();
  EXPECT_NE(err.str().find("hauler: The settings file"), std::string::npos) << err.str();
  EXPECT_NE(err.str().find("Progress will not be saved while the game runs."), std::string::npos) << err.str();
  EXPECT_NE(out.str().find("hauler: done"), std::string::npos) << out.str();

  // With an error code remove_all reports a failed clean-up instead of throwing, which would fail
  // the test.
  std::error_code ec;
  fs::remove_all(dir, ec);
}

}  // namespace
}  // namespace hauler
