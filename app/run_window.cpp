// The windowed run of the executable: the same runtime as headless, played
// in a window.

#include <chrono>
#include <filesystem>
#include <ostream>

#include "app/run.h"
#include "engine/desktop/desktop_session.h"
#include "engine/runtime.h"

namespace hauler {

std::optional<int> runWindowed(const Options& options, std::ostream& out, std::ostream& err) {
  const bool required = options.windowed || !options.screenshot.empty();
  if (!required && !DesktopWindow::displayAvailable()) return std::nullopt;
  std::string error;
  const std::filesystem::path content = contentFolder(options, &error);
  if (content.empty()) {
    err << "hauler: " << error << "\n";
    return 1;
  }
  WindowOptions wo;
  wo.fullscreen = options.fullscreen;
  wo.fontFile = content / "fonts" / "DejaVuSans-Bold.ttf";
  std::unique_ptr<DesktopWindow> window = DesktopWindow::open(wo, error);
  if (!window) {
    err << "hauler: " << error << (required ? "\n" : "; running headless\n");
    return required ? std::optional<int>(1) : std::nullopt;
  }

  const std::unique_ptr<Runtime> game =
      makeGameRuntime(options, SaveData::PlayersFolder, printLogLines(err, logLevel(options, LogLevel::Info)), err);
  Runtime& runtime = *game;

  const auto startTime = std::chrono::steady_clock::now();
  if (!startGame(runtime, options, err)) return 1;
  const double startMs =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - startTime).count();
  // Without a window to close, a screenshot run ends after its first frame.
  const std::optional<double> seconds =
      options.seconds ? options.seconds : (options.screenshot.empty() ? std::nullopt : std::optional<double>(0));
  DesktopSession session(runtime, *window, {content, true, options.stats});
  session.stats().loadMs = startMs;
  session.stats().sceneMs = startMs;
  const bool ok = session.run(seconds, options.screenshot, error);
  if (!ok) err << "hauler: " << error << "\n";
  saveOnExit(runtime, err);
  if (options.stats) out << session.stats().report();
  return ok ? stopStatus() : 1;
}

}  // namespace hauler
