// The windowed run of the executable: the same runtime as headless, played
// in a window; the player's level runs are kept for the completion panel's
// "save replay" (and written to --record's file), or a recording plays.

#include <chrono>
#include <filesystem>
#include <ostream>

#include "app/replay_run.h"
#include "app/run.h"
#include "engine/data_dir.h"
#include "engine/desktop/desktop_session.h"
#include "engine/host_os.h"
#include "engine/replay.h"
#include "engine/runtime.h"

namespace hauler {

namespace {

// The start-up screen's backdrop (content/scenes/loading.json): the window
// shows it from the moment it opens, so the first frame comes without a flash.
constexpr Color kStartScreen{0.1f, 0.1f, 0.12f, 1};

// The window, or nullptr after saying why (with `status` set when the run
// must end rather than go on headless).
std::unique_ptr<DesktopWindow> openWindow(const Options& options, const std::filesystem::path& content,
                                          std::optional<int>& status, std::ostream& err) {
  const bool required =
      options.windowed || !options.screenshot.empty() || (!options.record.empty() && options.autoplay.empty());
  if (!required && !DesktopWindow::displayAvailable()) return nullptr;
  WindowOptions wo;
  wo.fullscreen = options.fullscreen;
  wo.fontFile = content / "fonts" / "DejaVuSans-Bold.ttf";
  // A level started directly shows its sky first.
  wo.background = options.level ? SceneRenderer::kSky : kStartScreen;
  std::string error;
  std::unique_ptr<DesktopWindow> window = DesktopWindow::open(wo, error);
  if (!window) {
    err << "hauler: " << error << (required ? "\n" : "; running headless\n");
    if (required) status = 1;
  }
  return window;
}

// Plays options.replay in the window, the player's input kept out.
int playReplay(const Options& options, DesktopWindow& window, const std::filesystem::path& content, std::ostream& out,
               std::ostream& err) {
  const std::unique_ptr<ReplayRun> run = ReplayRun::start(options, err);
  if (!run) return 1;
  SessionOptions so{content, true, options.stats};
  so.playback = true;
  DesktopSession session(run->runtime(), window, so);
  std::string error;
  const bool ok = session.runFrames(run->replay().frameCount, options.screenshot, error);
  if (!ok) err << "hauler: " << error << "\n";
  if (options.stats) out << session.stats().report();
  if (!ok) return 1;
  if (host::stopRequested() != 0) return stopStatus();
  // Closed before the end: the run was not seen out.
  if (!run->player().finished() && run->player().error().empty()) {
    err << "hauler: --replay " << options.replay << ": the window closed before the recording's end\n";
    return 1;
  }
  return run->report(out, err);
}

}  // namespace

std::optional<int> runWindowed(const Options& options, std::ostream& out, std::ostream& err) {
  const auto launched = std::chrono::steady_clock::now();
  std::string error;
  const std::filesystem::path content = contentFolder(options, &error);
  if (content.empty()) {
    err << "hauler: " << error << "\n";
    return 1;
  }
  std::optional<int> status;
  std::unique_ptr<DesktopWindow> window = openWindow(options, content, status, err);
  if (!window) return status;
  if (!options.replay.empty()) return playReplay(options, *window, content, out, err);

  const std::unique_ptr<Runtime> game =
      makeGameRuntime(options, SaveData::PlayersFolder, printLogLines(err, logLevel(options, LogLevel::Info)), err);
  Runtime& runtime = *game;
  // The player's level runs, kept in memory for the completion panel.
  RunKeeper runs(runtime, gameLevelProbe(), engineId(), contentHashLater(content),
                 options.dataDir.empty() ? defaultDataDir() : std::filesystem::path(options.dataDir));

  const auto startTime = std::chrono::steady_clock::now();
  if (!startGame(runtime, options, err)) return 1;
  const double startMs =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - startTime).count();
  // Without a window to close, a screenshot run ends after its first frame.
  const std::optional<double> seconds =
      options.seconds ? options.seconds : (options.screenshot.empty() ? std::nullopt : std::optional<double>(0));
  DesktopSession session(runtime, *window, {content, true, options.stats});
  session.setAdObserver([&runs](AdAction action) { runs.adAction(action); });
  session.stats().loadMs = startMs;
  session.stats().sceneMs = startMs;
  session.stats().launched = launched;
  session.stats().paintedMs = std::chrono::duration<double, std::milli>(window->paintedAt() - launched).count();
  const bool ok = session.run(seconds, options.screenshot, error);
  if (!ok) err << "hauler: " << error << "\n";
  saveOnExit(runtime, err);
  if (options.stats) out << session.stats().report();
  int recorded = 0;
  if (!options.record.empty()) {
    if (const std::optional<Replay> replay = runs.latest())
      recorded = writeRecording(*replay, options.record, out, err);
    else {
      err << "hauler: --record " << options.record << ": no level was played, nothing recorded\n";
      recorded = 1;
    }
  }
  if (!ok) return 1;
  return stopStatus() != 0 ? stopStatus() : recorded;
}

}  // namespace hauler
