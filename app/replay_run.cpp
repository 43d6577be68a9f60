/*
 * Records one autopilot level to a file, and plays such a file back to check that it ends the same
 * way. Recording runs the level under a ReplayRecorder and stores the start, the frames and the
 * end. Playback rebuilds the runtime from the stored start, steps it until the player is done, and
 * compares outcome and truck position. Both sides read the end through levelState, so like is
 * compared with like. Playback hands level and truck to the scene through the static fields of
 * MainMenu.
 */
#include "app/replay_run.h"

#include <iomanip>
#include <ostream>
#include <sstream>

#include "app/run.h"
#include "bot/autoplay_run.h"
#include "engine/host_os.h"
#include "engine/replay.h"
#include "engine/runtime.h"
#include "menus/MainMenu.h"
#include "missions/GameManager.h"
#include "missions/GameManagerParking.h"
#include "missions/OffroadGameManager.h"

namespace hauler {

namespace {

// How the level run of the active scene stands, and its truck.
struct LevelState {
  std::string outcome = "undecided";
  // Not owned; endOf copies the position out, so nothing keeps this pointer beyond the scene.
  const SceneObject* truck = nullptr;
};

// Asks the three level managers in turn, and the first one present answers. If both flags are set,
// completed wins over failed. With no manager the state stays undecided and without a truck.
LevelState levelState() {
  auto of = [](bool comp, bool fail, const SceneObject* truck) {
    return LevelState{comp ? "completed" : fail ? "failed" : "undecided", truck};
  };
  if (const GameManager* m = GameManager::instance.get()) return of(m->isComp, m->isFail, m->ActiveTruck.get());
  if (const OffroadGameManager* m = OffroadGameManager::instance.get())
    return of(m->isComp, m->isFail, m->ActiveTruck.get());
  if (const GameManagerParking* m = GameManagerParking::instance.get())
    return of(m->isComp, m->isFail, m->ActiveTruck.get());
  return {};
}

// Without a truck the position is a default Vec3, so a run that has none can still be compared.
ReplayEnd endOf(const LevelState& s) { return {s.outcome, s.truck ? s.truck->position() : Vec3{}}; }

constexpr AutoplayEnv kLevelEnvs[] = {AutoplayEnv::City, AutoplayEnv::Offroad, AutoplayEnv::Parking};

// Three decimals, for messages only; the recording's check does not use this text.
std::string positionText(Vec3 p) {
  std::ostringstream s;
  s << std::fixed << std::setprecision(3) << "(" << p.x << ", " << p.y << ", " << p.z << ")";
  return s.str();
}

}  // namespace

LevelRunProbe gameLevelProbe() {
  LevelRunProbe probe;
  probe.start = [](World& world) -> std::optional<ReplayStart> {
    // Only the scenes of the three environments count as a level run; in another scene, such as a
    // menu, there is no start to report. The probe is given just the world, so the seed is left at
    // 0.
    for (const AutoplayEnv env : kLevelEnvs)
      if (world.activeSceneName() == envScene(env))
        return ReplayStart{world.activeSceneName(), MainMenu::levelNo, MainMenu::Carnum, 0, {}};
    return std::nullopt;
  };
  probe.state = [](World&) { return endOf(levelState()); };
  return probe;
}

namespace {

// The recording of `options`, if it fits this build and content, and the
// options it plays with: its seed and, so that a player's save is never
// touched, an empty store.
std::optional<Replay> readFitting(const Options& options, Options& played, std::ostream& err) {
  std::string error;
  std::optional<Replay> replay = Replay::read(options.replay, error);
  if (!replay) {
    err << "hauler: " << error << "\n";
    return std::nullopt;
  }
  const std::filesystem::path content = contentFolder(options, &error);
  if (content.empty()) {
    err << "hauler: " << error << "\n";
    return std::nullopt;
  }
  // A replay feeds back input alone, so the same frames lead to the same end only with the same
  // build and content. A mismatch is therefore refused before anything runs.
  if (const std::string why = replayMismatch(*replay, engineId(), contentHash(content)); !why.empty()) {
    err << "hauler: --replay " << options.replay << ": " << why << "\n";
    return std::nullopt;
  }
  played = options;
  // The recorded seed replaces whatever --seed asked for.
  played.seed = replay->start.seed;
  // The folder just hashed is pinned here, so the content loaded is the content that was checked.
  played.contentDir = content.string();
  played.dataDir.clear();
  return replay;
}

}  // namespace

ReplayRun::ReplayRun(Replay replay, std::string file) : replay_(std::move(replay)), file_(std::move(file)) {}
ReplayRun::~ReplayRun() = default;

// Gives null on failure, with the reason already written to err.
std::unique_ptr<ReplayRun> ReplayRun::start(const Options& options, std::ostream& err) {
  Options played;
  std::optional<Replay> replay = readFitting(options, played, err);
  if (!replay) return nullptr;
  std::unique_ptr<ReplayRun> run(new ReplayRun(std::move(*replay), options.replay));
  run->runtime_ =
      makeGameRuntime(played, SaveData::OnlyWhenGiven, printLogLines(err, logLevel(options, LogLevel::Warning)), err);
  if (!loadContent(*run->runtime_, played, err)) return nullptr;
  // Set before loadSceneNow, so that the recorded level and truck are in place when the scene
  // comes up.
  MainMenu::levelNo = run->replay_.start.level;
  MainMenu::Carnum = run->replay_.start.truck;
  std::string error;
  if (!run->runtime_->world().loadSceneNow(run->replay_.start.scene, error)) {
    err << "hauler: --replay: " << error << "\n";
    return nullptr;
  }
  // Takes the member replay_, because the local replay was moved from above.
  run->player_.emplace(*run->runtime_, run->replay_);
  return run;
}

int ReplayRun::report(std::ostream& out, std::ostream& err) const {
  if (!player_->error().empty()) {
    err << "hauler: --replay " << file_ << ": " << player_->error() << "\n";
    return 1;
  }
  const ReplayEnd end = endOf(levelState());
  out << "replay: " << replay_.start.scene << " level " << replay_.start.level << ", " << replay_.frameCount
      << " frames: " << end.outcome << ", truck at " << positionText(end.truck) << "\n";
  // Compares the positions themselves, not their rounded text, so a mismatch can print two
  // positions that look alike.
  if (end.outcome != replay_.end.outcome || !(end.truck == replay_.end.truck)) {
    err << "hauler: --replay " << file_ << ": the run ended otherwise than recorded (" << replay_.end.outcome
        << ", truck at " << positionText(replay_.end.truck) << ")\n";
    return 1;
  }
  out << "replay: as recorded\n";
  return 0;
}

int writeRecording(const Replay& replay, const std::filesystem::path& file, std::ostream& out, std::ostream& err) {
  std::string error;
  if (!replay.write(file, error)) {
    err << "hauler: " << error << "\n";
    return 1;
  }
  out << "record: " << replay.frameCount << " frames to " << file.string() << ", " << replay.end.outcome
      << ", truck at " << positionText(replay.end.truck) << "\n";
  return 0;
}

int runRecorded(const Options& options, std::ostream& out, std::ostream& err) {
  const std::unique_ptr<Runtime> game =
      makeGameRuntime(options, SaveData::OnlyWhenGiven, printLogLines(err, logLevel(options, LogLevel::Warning)), err);
  Runtime& runtime = *game;
  if (!loadContent(runtime, options, err)) return 1;
  // parseOptions allows --record only with exactly one autoplay level, so there is a first
  // element.
  const AutoplayLevel level = options.autoplay.front();
  const std::int32_t truck = options.truck.value_or(defaultTruck(level.level));

  Replay replay;
  replay.engine = engineId();
  replay.content = contentHash(contentFolder(options));
  replay.start = {envScene(level.env), level.level, truck, options.seed, {}};
  AutoplayResult result;
  {
    // Lives only for this block: frames and count are copied out before it goes, and the end state
    // is read after it.
    const ReplayRecorder recorder(runtime);
    result = autoplayLevel(
        runtime.world(), [&runtime] { runtime.step(); }, level, truck, [] { return host::stopRequested() != 0; });
    replay.frames = recorder.frames();
    replay.frameCount = recorder.frameCount();
  }
  replay.end = endOf(levelState());
  printAutoplayTable(out, {result});
  // Comes before the stop check, so a stopped run is saved too.
  saveOnExit(runtime, err);
  // A stopped run is not the run the level would have been: no recording.
  if (host::stopRequested() != 0) return stopStatus();
  // The status says whether the file was written, not how the level went: a failed level is a
  // recording like any other.
  return writeRecording(replay, options.record, out, err);
}

int runReplay(const Options& options, std::ostream& out, std::ostream& err) {
  const std::unique_ptr<ReplayRun> run = ReplayRun::start(options, err);
  if (!run) return 1;
  // Ends in one of three ways: the recording is used up, the player reports an error, or a stop is
  // requested. Only the first two go on to report.
  while (!run->player().finished() && run->player().error().empty() && host::stopRequested() == 0)
    run->runtime().step();
  if (host::stopRequested() != 0) return stopStatus();
  return run->report(out, err);
}

}  // namespace hauler
