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

std::string positionText(Vec3 p) {
  std::ostringstream s;
  s << std::fixed << std::setprecision(3) << "(" << p.x << ", " << p.y << ", " << p.z << ")";
  return s.str();
}

}  // namespace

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
  replay.start = {envScene(level.env), level.level, truck, options.seed};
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
  std::string error;
  if (!replay.write(options.record, error)) {
    err << "hauler: " << error << "\n";
    return 1;
  }
  out << "record: " << replay.frameCount << " frames to " << options.record << ", " << replay.end.outcome
      << ", truck at " << positionText(replay.end.truck) << "\n";
  return 0;
}

int runReplay(const Options& options, std::ostream& out, std::ostream& err) {
  std::string error;
  const std::optional<Replay> replay = Replay::read(options.replay, error);
  if (!replay) {
    err << "hauler: " << error << "\n";
    return 1;
  }
  const std::filesystem::path content = contentFolder(options, &error);
  if (content.empty()) {
    err << "hauler: " << error << "\n";
    return 1;
  }
  if (const std::string why = replayMismatch(*replay, engineId(), contentHash(content)); !why.empty()) {
    err << "hauler: --replay " << options.replay << ": " << why << "\n";
    return 1;
  }
  Options played = options;
  played.seed = replay->start.seed;
  played.contentDir = content.string();
  // A recording starts from an empty store, as --record's run did.
  played.dataDir.clear();
  const std::unique_ptr<Runtime> game =
      makeGameRuntime(played, SaveData::OnlyWhenGiven, printLogLines(err, logLevel(options, LogLevel::Warning)), err);
  Runtime& runtime = *game;
  if (!loadContent(runtime, played, err)) return 1;
  MainMenu::levelNo = replay->start.level;
  MainMenu::Carnum = replay->start.truck;
  if (!runtime.world().loadSceneNow(replay->start.scene, error)) {
    err << "hauler: --replay: " << error << "\n";
    return 1;
  }
  ReplayPlayer player(runtime, *replay);
  while (!player.finished() && player.error().empty() && host::stopRequested() == 0) runtime.step();
  if (host::stopRequested() != 0) return stopStatus();
  if (!player.error().empty()) {
    err << "hauler: --replay " << options.replay << ": " << player.error() << "\n";
    return 1;
  }
  const ReplayEnd end = endOf(levelState());
  out << "replay: " << replay->start.scene << " level " << replay->start.level << ", " << replay->frameCount
      << " frames: " << end.outcome << ", truck at " << positionText(end.truck) << "\n";
  if (end.outcome != replay->end.outcome || !(end.truck == replay->end.truck)) {
    err << "hauler: --replay: the run ended otherwise than recorded (" << replay->end.outcome << ", truck at "
        << positionText(replay->end.truck) << ")\n";
    return 1;
  }
  out << "replay: as recorded\n";
  return 0;
}

}  // namespace hauler
