// A player's level in a window: driven with keys through the offscreen
// driver, from the start-up scene through the menu into a level, with a
// pause whose ad is closed. The run the game kept plays back headless and in
// a window to the same end, truck in the same place; the completion panel's
// "Save replay" writes a file that replays too, and says why when it cannot.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/options.h"
#include "app/replay_run.h"
#include "app/run.h"
#include "bot/autoplay_run.h"
#include "engine/replay.h"
#include "engine/runtime.h"
#include "tests/desktop/desktop_fixture.h"
#include "tests/support/game_process.h"

namespace hauler {
namespace {

namespace fs = std::filesystem;

class WindowedReplayScenario : public test::DesktopTest {
 protected:
  void SetUp() override { fs::create_directories(dir_); }
  void TearDown() override {
    test::DesktopTest::TearDown();
    fs::remove_all(dir_);
  }

  Options options(std::vector<std::string> args) {
    args.insert(args.end(), {"--content", HAULER_TEST_CONTENT_DIR});
    const ParseResult r = parseOptions(args);
    EXPECT_EQ(r.error, "");
    return r.options;
  }
  std::unique_ptr<Runtime> game(const Options& o) {
    std::unique_ptr<Runtime> rt =
        makeGameRuntime(o, SaveData::OnlyWhenGiven, printLogLines(log_, LogLevel::Quiet), log_);
    EXPECT_TRUE(loadContent(*rt, o, log_)) << log_.str();
    return rt;
  }
  // Game frames, as a window runs them: up to four a drawn frame.
  void play(int n) {
    for (int left = n; left > 0; left -= DesktopSession::kMaxStepsPerFrame) {
      session_->frame(std::min(left, DesktopSession::kMaxStepsPerFrame));
      session_->present();
    }
  }
  // Drawn frames of four game frames until `done` holds, at most `limit` game frames.
  template <class Done>
  bool playUntil(Done done, int limit) {
    for (int i = 0; i < limit && !done(); i += DesktopSession::kMaxStepsPerFrame)
      play(DesktopSession::kMaxStepsPerFrame);
    return done();
  }
  // Headless in this process; in a window, the game's own executable (one
  // window a process).
  int replay(const fs::path& file, bool window, std::string& out) {
    if (window) {
      test::Game played({"--replay", file.string(), "--windowed", "--content", HAULER_TEST_CONTENT_DIR}, true);
      const int status = played.finish();
      out = played.output();
      return status;
    }
    std::ostringstream o, e;
    const int status = runReplay(options({"--replay", file.string()}), o, e);
    out = o.str() + e.str();
    return status;
  }

  const fs::path dir_ = fs::temp_directory_path() / ("hauler_wreplay_" + std::to_string(::getpid()));
  std::ostringstream log_;
};

TEST_F(WindowedReplayScenario, APlayersLevelPlaysBackAsPlayedHeadlessAndInAWindow) {
  const Options o = options({"--data-dir", dir_.string()});
  const std::unique_ptr<Runtime> rt = game(o);
  Runtime& runtime = *rt;
  RunKeeper runs(runtime, gameLevelProbe(), engineId(), contentHashLater(HAULER_TEST_CONTENT_DIR), dir_);
  ASSERT_TRUE(startGame(runtime, o, log_)) << log_.str();
  // The start-up scenes draw only a title: run through them undrawn.
  World& world = runtime.world();
  for (int i = 0; i < 60 * 20 && world.activeSceneName() != "MainMenu"; ++i) runtime.step();
  ASSERT_EQ(world.activeSceneName(), "MainMenu");
  open(runtime);
  session_->setAdObserver([&runs](AdAction a) { runs.adAction(a); });
  for (const char* button : {"Play", "MST", "Select", "SCLS", "LevelSC1"}) {
    play(40);
    ASSERT_TRUE(runtime.press(button)) << button;
  }
  ASSERT_TRUE(playUntil([&] { return world.activeSceneName() == "GamePlay"; }, 60 * 20));
  play(2);
  ASSERT_TRUE(runtime.press("Ok"));
  // Gas with a bend, a pause (its ad closed as a player would), then on.
  pushKey(SDL_KEYDOWN, SDLK_w);
  play(90);
  pushKey(SDL_KEYDOWN, SDLK_d);
  play(30);
  pushKey(SDL_KEYUP, SDLK_d);
  pushKey(SDL_KEYDOWN, SDLK_p);
  pushKey(SDL_KEYUP, SDLK_p);
  const bool adShown = playUntil(
      [&] { return runtime.primaryAds().fullScreenAd() || runtime.secondaryAds().fullScreenPlacement(); }, 120);
  if (adShown) click(AdOverlay::closeRect());
  play(30);
  pushKey(SDL_KEYDOWN, SDLK_p);
  pushKey(SDL_KEYUP, SDLK_p);
  play(120);
  pushKey(SDL_KEYUP, SDLK_w);
  play(30);

  const std::optional<Replay> played = runs.latest();
  ASSERT_TRUE(played);
  EXPECT_EQ(played->start.scene, "GamePlay");
  EXPECT_EQ(played->start.level, 1);
  EXPECT_FALSE(played->start.random.empty());
  bool adRecorded = false;
  for (const ReplayFrame& f : played->frames) adRecorded = adRecorded || !f.ads.empty();
  EXPECT_EQ(adRecorded, adShown);
  const fs::path file = dir_ / "window.json";
  std::string why;
  ASSERT_TRUE(played->write(file, why)) << why;

  for (const bool window : {false, true}) {
    std::string out;
    EXPECT_EQ(replay(file, window, out), 0) << (window ? "window: " : "headless: ") << out;
    EXPECT_NE(out.find("replay: as recorded"), std::string::npos) << out;
  }
}

TEST_F(WindowedReplayScenario, TheCompletionPanelSavesTheRunItEnded) {
  // A save folder in whose place a file stands cannot hold replays.
  std::ofstream(dir_ / "taken") << "a file";
  struct Case {
    const char* what;
    AutoplayLevel level;
    fs::path folder;    // the keeper's save folder; empty: none
    const char* shown;  // the panel's message starts so
  };
  const Case cases[] = {
      {"city", {AutoplayEnv::City, 0}, dir_, "Replay saved\nGamePlay-0-1.json"},
      {"parking", {AutoplayEnv::Parking, 3}, dir_, "Replay saved\nGamePlayParking-3-1.json"},
      {"no save folder", {AutoplayEnv::City, 0}, {}, "Could not save the replay\nthis game keeps no save folder"},
      {"a file in the folder's place",
       {AutoplayEnv::City, 0},
       dir_ / "taken",
       "Could not save the replay\ncannot make the folder "},
  };
  const std::string saved = "Replay saved\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::unique_ptr<Runtime> rt = game(options({}));
    Runtime& runtime = *rt;
    RunKeeper runs(runtime, gameLevelProbe(), engineId(), contentHashLater(HAULER_TEST_CONTENT_DIR), c.folder);
    const AutoplayResult r = autoplayLevel(
        runtime.world(), [&runtime] { runtime.step(); }, c.level, defaultTruck(c.level.level), [] { return false; });
    ASSERT_EQ(r.outcome, AutoplayOutcome::Completed);
    runtime.step();
    ASSERT_TRUE(runs.last());
    ASSERT_TRUE(runtime.press("SaveReplay"));
    const SceneObject* message = runtime.world().findNamed("ReplayMessage");
    ASSERT_NE(message, nullptr);
    const std::string& text = message->get<TextLabel>()->text;
    EXPECT_EQ(text.rfind(c.shown, 0), 0u) << text;
    if (text.rfind(saved, 0) != 0) continue;
    const fs::path file = dir_ / RunKeeper::kFolder / text.substr(saved.size());
    ASSERT_TRUE(fs::exists(file));
    std::string out;
    EXPECT_EQ(replay(file, false, out), 0) << out;
    EXPECT_NE(out.find(": completed, truck at "), std::string::npos) << out;
  }
}

}  // namespace
}  // namespace hauler
