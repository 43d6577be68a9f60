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
  const SceneObject* truck = nullptr;
};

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

ReplayEnd endOf(const LevelState& s) { return {s.outcome, s.truck ? s.truck->position() : Vec3{}}; }

constexpr AutoplayEnv kLevelEnvs[] = {AutoplayEnv::City, AutoplayEnv::Offroad, AutoplayEnv::Parking};

std::string positionText(Vec3 p) {
  std::ostringstream s;
  s << std::fixed << std::setprecision(3) << "(" << p.x << ", " << p.y << ", " << p.z << ")";
  return s.str();
}

}  // namespace

LevelRunProbe gameLevelProbe() {
  LevelRunProbe probe;
  probe.start = [](World& world) -> std::optional<ReplayStart> {
    for (const AutoplayEnv env : kLevelEnvs)
      if (world.activeSceneName() == envScene(env))
        return ReplayStart{world.activeSceneName(), MainMenu::levelNo, MainMenu::Carnum, 0, {}};
    return std::nullopt;
  };
  probe.state = [](World&) { return endOf(levelState()); };
  return probe;
}

std::optional<ReplayToPlay> readReplayToPlay(const Options& options, std::ostream& err) {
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
  if (const std::string why = replayMismatch(*replay, engineId(), contentHash(content)); !why.empty()) {
    err << "hauler: --replay " << options.replay << ": " << why << "\n";
    return std::nullopt;
  }
  Options played = options;
  played.seed = replay->start.seed;
  played.contentDir = content.string();
  // A recording plays from an empty store: a player's save is never touched.
  played.dataDir.clear();
  return ReplayToPlay{std::move(*replay), std::move(played)};
}

bool startReplay(Runtime& runtime, const Replay& replay, std::ostream& err) {
  MainMenu::levelNo = replay.start.level;
  MainMenu::Carnum = replay.start.truck;
  std::string error;
  if (!runtime.world().loadSceneNow(replay.start.scene, error)) {
    err << "hauler: --replay: " << error << "\n";
    return false;
  }
  return true;
}

int reportReplayEnd(const Replay& replay, const std::string& file, std::ostream& out, std::ostream& err) {
  const ReplayEnd end = endOf(levelState());
  out << "replay: " << replay.start.scene << " level " << replay.start.level << ", " << replay.frameCount
      << " frames: " << end.outcome << ", truck at " << positionText(end.truck) << "\n";
  if (end.outcome != replay.end.outcome || !(end.truck == replay.end.truck)) {
    err << "hauler: --replay " << file << ": the run ended otherwise than recorded (" << replay.end.outcome
        << ", truck at " << positionText(replay.end.truck) << ")\n";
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
  const AutoplayLevel level = options.autoplay.front();
  const std::int32_t truck = options.truck.value_or(defaultTruck(level.level));

  Replay replay;
  replay.engine = engineId();
  replay.content = contentHash(contentFolder(options));
  replay.start = {envScene(level.env), level.level, truck, options.seed, {}};
  AutoplayResult result;
  {
    const ReplayRecorder recorder(runtime);
    result = autoplayLevel(
        runtime.world(), [&runtime] { runtime.step(); }, level, truck, [] { return host::stopRequested() != 0; });
    replay.frames = recorder.frames();
    replay.frameCount = recorder.frameCount();
  }
  replay.end = endOf(levelState());
  printAutoplayTable(out, {result});
  saveOnExit(runtime, err);
  // A stopped run is not the run the level would have been: no recording.
  if (host::stopRequested() != 0) return stopStatus();
  return writeRecording(replay, options.record, out, err);
}

int runReplay(const Options& options, std::ostream& out, std::ostream& err) {
  const std::optional<ReplayToPlay> toPlay = readReplayToPlay(options, err);
  if (!toPlay) return 1;
  const std::unique_ptr<Runtime> game = makeGameRuntime(toPlay->played, SaveData::OnlyWhenGiven,
                                                        printLogLines(err, logLevel(options, LogLevel::Warning)), err);
  Runtime& runtime = *game;
  if (!loadContent(runtime, toPlay->played, err) || !startReplay(runtime, toPlay->replay, err)) return 1;
  ReplayPlayer player(runtime, toPlay->replay);
  while (!player.finished() && player.error().empty() && host::stopRequested() == 0) runtime.step();
  if (host::stopRequested() != 0) return stopStatus();
  if (!player.error().empty()) {
    err << "hauler: --replay " << options.replay << ": " << player.error() << "\n";
    return 1;
  }
  return reportReplayEnd(toPlay->replay, options.replay, out, err);
}

}  // namespace hauler
