// The windowed run of the executable: the same runtime as headless, with
// Bullet physics so the trucks drive, played in a window.

#include <filesystem>
#include <ostream>

#include "app/game_components.h"
#include "app/run.h"
#include "engine/bullet_physics.h"
#include "engine/data_dir.h"
#include "engine/desktop/desktop_session.h"
#include "engine/runtime.h"
#include "engine/sqlite_store.h"

namespace hauler {

std::optional<int> runWindowed(const Options& options, std::ostream& out, std::ostream& err) {
  const bool required = options.windowed || !options.screenshot.empty();
  if (!required && !DesktopWindow::displayAvailable()) return std::nullopt;
  WindowOptions wo;
  wo.fullscreen = options.fullscreen;
  std::string error;
  std::unique_ptr<DesktopWindow> window = DesktopWindow::open(wo, error);
  if (!window) {
    err << "hauler: " << error << (required ? "\n" : "; running headless\n");
    return required ? std::optional<int>(1) : std::nullopt;
  }

  const std::filesystem::path dataDir = options.dataDir.empty() ? defaultDataDir() : std::filesystem::path(options.dataDir);
  SqliteStore::Opened opened = SqliteStore::open(dataDir / kSettingsFileName);
  if (!opened.message.empty()) err << "hauler: " << opened.message << "\n";
  RuntimeOptions ro;
  ro.seed = options.seed;
  ro.settings = std::move(opened.store);
  ro.physics = std::make_unique<BulletPhysics>();
  ro.registerComponents = registerAllComponents;
  Runtime runtime(std::move(ro));
  runtime.log().setSink([&out](const LogLine& l) {
    out << (l.level == LogLine::Level::Plain ? "" : l.level == LogLine::Level::Warning ? "warning: " : "diagnostic: ")
        << l.text << "\n";
  });
  runtime.log().setKeepLines(false);
  // A player plays for hours: the sound journal is for tests.
  runtime.audio().setKeepJournal(false);

  if (!loadContent(runtime, options, err)) return 1;
  const std::string first = options.scene.empty() ? runtime.scenes().nameAt(0) : options.scene;
  if (!runtime.load(first, &error)) {
    err << "hauler: " << error << "\n";
    return 1;
  }
  // Without a window to close, a screenshot run ends after its first frame.
  const std::optional<double> seconds =
      options.seconds ? options.seconds : (options.screenshot.empty() ? std::nullopt : std::optional<double>(0));
  DesktopSession session(runtime, *window, {contentFolder(options), true});
  const bool ok = session.run(seconds, options.screenshot, error);
  if (!ok) err << "hauler: " << error << "\n";
  if (!runtime.settings().save()) err << "hauler: " << runtime.settings().lastError() << "\n";
  if (options.stats) out << session.stats().report();
  return ok ? 0 : 1;
}

}  // namespace hauler
