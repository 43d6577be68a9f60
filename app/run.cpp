/*
 * Builds a runtime, fills it from the content folder and plays it without a window, either one
 * scene for a set time or the levels the autopilot is given. makeGameRuntime picks the store,
 * physics and log sink first, then loadContent or startGame reads the content into that runtime,
 * and only then are frames stepped. Stop signals are polled through host::stopRequested() while
 * frames run, so a stopped run leaves its loop and still reaches saveOnExit before its status is
 * worked out. A run whose content or scene fails to load returns 1 before that save.
 */
#include "app/run.h"

#include <unistd.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <iomanip>
#include <ostream>

#include "app/game_components.h"
#include "bot/autoplay_run.h"
#include "engine/bullet_physics.h"
#include "engine/data_dir.h"
#include "engine/desktop/desktop_session.h"
#include "engine/game_settings.h"
#include "engine/host_os.h"
#include "engine/install_dirs.h"
#include "engine/memory_store.h"
#include "engine/runtime.h"
#include "engine/sqlite_store.h"
#include "platform/path_mover.h"
#include "services/save_keys.h"

namespace hauler {

namespace {

// A depth-first walk with its own stack instead of recursion. The roots are pushed in order and
// popped from the back, so the last root's tree is listed first.
void reportMovers(World& world, std::ostream& out) {
  std::vector<SceneObject*> stack;
  for (const auto& r : world.roots()) stack.push_back(r.get());
  while (!stack.empty()) {
    SceneObject* o = stack.back();
    stack.pop_back();
    // Pushed last to first: of children 0, 1 and 2, child 0 comes off next and its whole subtree
    // is listed before child 1. This precedes the check below, so children of a skipped object are
    // still visited.
    for (int i = o->childCount() - 1; i >= 0; --i) stack.push_back(o->child(i));
    if (!o->activeInScene() || !o->get<PathMover>()) continue;
    const Vec3 p = o->position();
    out << "  " << o->name() << " at (" << p.x << ", " << p.y << ", " << p.z << ")\n";
  }
}

}  // namespace

void saveOnExit(Runtime& runtime, std::ostream& err) {
  if (!runtime.settings().saveBeforeExit()) err << "hauler: " << runtime.settings().lastError() << "\n";
}

// SIGINT (2) gives 130 and SIGTERM (15) gives 143. Callers read 0 as "not stopped" and fall back
// to their own status.
int stopStatus() {
  const int sig = host::stopRequested();
  return sig != 0 ? 128 + sig : 0;
}

// A folder named in the options is returned as it stands, with `why` left untouched; whether it
// holds the content shows when loadContent reads from it.
std::filesystem::path contentFolder(const Options& o, std::string* why) {
  if (!o.contentDir.empty()) return o.contentDir;
  std::string error;
  std::filesystem::path found = findContentDir(executableDir(), error);
  if (why) *why = error;
  return found;
}

bool loadContent(Runtime& runtime, const Options& options, std::ostream& err) {
  std::string error;
  const std::filesystem::path content = contentFolder(options, &error);
  // The chain stops at the first step that fails, so `error` holds that step's reason, whether no
  // folder was found or one of the two files did not load.
  if (!content.empty() && runtime.scenes().loadBuildList(content / "build.json", error) &&
      loadGameSettings(content / "settings.json", runtime.world().config(), error, true))
    return true;
  err << "hauler: " << error << "\n";
  return false;
}

std::optional<std::string> startGame(Runtime& runtime, const Options& options, std::ostream& err) {
  if (!loadContent(runtime, options, err)) return std::nullopt;
  std::string error;
  if (options.level) {
    const AutoplayLevel level = *options.level;
    // A level takes precedence over options.scene. startLevel is handed a way to step frames
    // because starting a level takes more than loading its scene.
    if (!startLevel(
            runtime.world(), [&runtime] { runtime.step(); }, level, options.truck.value_or(defaultTruck(level.level)),
            error)) {
      err << "hauler: --level " << envName(level.env) << ":" << level.level << ": " << error << "\n";
      return std::nullopt;
    }
    return std::string(envScene(level.env));
  }
  // Index 0 relies on loadContent above having filled the scene list.
  const std::string first = options.scene.empty() ? runtime.scenes().nameAt(0) : options.scene;
  if (!runtime.load(first, &error)) {
    err << "hauler: " << error << "\n";
    return std::nullopt;
  }
  return first;
}

namespace {

struct LineKind {
  // The least verbose level at which lines of this kind are printed.
  LogLevel shownFrom;
  std::string_view prefix;
};

// Indexed by LogLine::Level.
constexpr std::array<LineKind, 4> kLineKinds{{{LogLevel::Info, ""},
                                              {LogLevel::Warning, "warning: "},
                                              {LogLevel::Warning, "diagnostic: "},
                                              {LogLevel::Debug, "trace: "}}};

}  // namespace

DebugLog::Sink printLogLines(std::ostream& out, LogLevel level) {
  // The sink keeps a reference to `out`, so the stream must outlive the runtime that logs to it.
  return [&out, level](const LogLine& l) {
    // The level is used as a bare index, so a new LogLine::Level needs its entry in kLineKinds at
    // the same position.
    const LineKind& kind = kLineKinds[static_cast<std::size_t>(l.level)];
    if (level < kind.shownFrom) return;
    out << kind.prefix << l.text << "\n";
  };
}

std::unique_ptr<Runtime> makeGameRuntime(const Options& options, SaveData saveData, DebugLog::Sink sink,
                                         std::ostream& err, std::function<void()> afterSave) {
  RuntimeOptions ro;
  ro.afterSave = std::move(afterSave);
  ro.seed = options.seed;
  // When neither condition holds, ro.settings stays null here and no file is opened.
  if (saveData == SaveData::PlayersFolder || !options.dataDir.empty()) {
    const std::filesystem::path dataDir =
        options.dataDir.empty() ? defaultDataDir() : std::filesystem::path(options.dataDir);
    SqliteStore::Opened opened = SqliteStore::open(dataDir / kSettingsFileName, saveMergeRule);
    if (!opened.message.empty()) err << "hauler: " << opened.message << "\n";
    ro.settings = std::move(opened.store);
  }
  // Comes after the store is opened because it wraps that store and takes it over; with no data
  // folder given there is none, and a MemoryStore goes underneath instead.
  if (saveData == SaveData::LevelsApart)
    ro.settings =
        std::make_unique<LevelSaveData>(ro.settings ? std::move(ro.settings) : std::make_unique<MemoryStore>());
  ro.physics = std::make_unique<BulletPhysics>();
  ro.registerComponents = registerAllComponents;
  // `ro` is moved from here, so every option must be set above this line.
  auto runtime = std::make_unique<Runtime>(std::move(ro));
  runtime->log().setSink(std::move(sink));
  runtime->log().setKeepLines(false);
  // The sound journal is for tests; kept, it grows with every sound played.
  runtime->audio().setKeepJournal(false);
  // Retries a failed open or save, and takes in other copies' saves.
  runtime->addFrameHook([](Runtime& r) { r.settings().poll(); });
  return runtime;
}

int runHeadless(const Options& options, std::ostream& out, std::ostream& err) {
  const std::unique_ptr<Runtime> game =
      makeGameRuntime(options, SaveData::PlayersFolder, printLogLines(err, logLevel(options, LogLevel::Info)), err);
  Runtime& runtime = *game;
  const std::optional<std::string> started = startGame(runtime, options, err);
  if (!started) return 1;
  const std::string& first = *started;
  const double seconds = options.seconds.value_or(10.0);
  out << std::fixed << std::setprecision(2);
  out << "hauler: scene '" << first << "', running " << seconds << " seconds headless\n";
  // 60 frames make a second, and a part frame counts as a whole one: 0.51 s is 30.6 frames and
  // runs 31.
  const int frames = static_cast<int>(std::ceil(seconds * 60));
  for (int f = 1; f <= frames && host::stopRequested() == 0; ++f) {
    runtime.step();
    // One report for each 60 frames; a run shorter than that prints none.
    if (f % 60 == 0) {
      out << "t=" << runtime.world().clock().time() << "s scene '" << runtime.world().activeSceneName() << "'\n";
      reportMovers(runtime.world(), out);
    }
  }
  saveOnExit(runtime, err);
  out << "hauler: done\n";
  return stopStatus();
}

int runAutoplay(const Options& options, std::ostream& out, std::ostream& err) {
  // The bot earns cash and unlocks levels: it keeps to memory unless told
  // where to save, so a player's own progress is never touched. The table is
  // the output; diagnostics and warnings go beside it.
  const bool apart = options.soak == 0;
  const std::unique_ptr<Runtime> game =
      makeGameRuntime(options, apart ? SaveData::LevelsApart : SaveData::OnlyWhenGiven,
                      printLogLines(err, logLevel(options, LogLevel::Warning)), err);
  Runtime& runtime = *game;
  if (!loadContent(runtime, options, err)) return 1;
  AutoplayPlan plan{options.autoplay, options.truck, [] { return host::stopRequested() != 0; }, options.crash};
  // sysconf returns -1 when it cannot tell the processor count; the lower bound of 1 keeps at
  // least one job.
  plan.jobs = options.jobs.value_or(static_cast<std::int32_t>(std::max(1L, ::sysconf(_SC_NPROCESSORS_ONLN))));
  plan.seed = options.seed;
  // `apart` also chose LevelsApart above, which is what makes the store a LevelSaveData. A soak
  // run passes null, its writes going straight to its store.
  plan.save = apart ? dynamic_cast<LevelSaveData*>(&runtime.settings()) : nullptr;
  plan.progress = host::stderrIsTerminal();
  const auto step = [&runtime] { runtime.step(); };
  const int status =
      options.soak > 0 ? soak(
                             runtime.world(), step, plan, options.soak, [] { return memoryUse().residentMb; }, out, err)
                       : autoplay(runtime.world(), step, plan, out, err);
  // Once, at the end: cash of a level whose band has no unlock writer to
  // save it is kept too.
  saveOnExit(runtime, err);
  // A stop signal outranks the result of the play, so a run cut short reports 128 plus the signal
  // even if its finished levels went well.
  return host::stopRequested() != 0 ? stopStatus() : status;
}

}  // namespace hauler
