// The real game: the committed GamePlay and GamePlayOffroad scenes with
// Bullet and every game component, as `hauler --autoplay` plays them.
// Frames are the autopilot's (its ray ahead included) and the engine's
// together. HAULER_BENCH_CONTENT, when set, names another content folder,
// so that one binary measures two trees of content side by side.

#include <benchmark/benchmark.h>

#include <cstdlib>

#include "app/game_components.h"
#include "bot/Autopilot.h"
#include "engine/bullet_physics.h"
#include "engine/content_file.h"
#include "engine/desktop/frame_scene.h"
#include "engine/desktop/render/gltf_model.h"
#include "engine/desktop/render/static_batch.h"
#include "engine/json_document.h"
#include "engine/runtime.h"
#include "menus/MainMenu.h"
#include "missions/GameManager.h"
#include "missions/OffroadGameManager.h"
#include "platform/ui.h"
#include "platform/world.h"

namespace hauler {
namespace {

std::filesystem::path contentDir() {
  const char* other = std::getenv("HAULER_BENCH_CONTENT");
  return other && *other ? std::filesystem::path(other) : std::filesystem::path(HAULER_CONTENT_DIR);
}

std::unique_ptr<Runtime> gameRuntime(bool keepPrototypes = true) {
  RuntimeOptions o;
  o.registerComponents = registerAllComponents;
  o.physics = std::make_unique<BulletPhysics>();
  auto rt = std::make_unique<Runtime>(std::move(o));
  std::string error;
  if (!rt->scenes().loadBuildList(contentDir() / "build.json", error)) return nullptr;
  rt->scenes().setKeepPrototypes(keepPrototypes);
  rt->log().setKeepLines(false);
  rt->audio().setKeepJournal(false);
  return rt;
}

bool startLevel(Runtime& rt, std::int32_t level) {
  MainMenu::levelNo = level;
  MainMenu::Carnum = 3 * (level / 20);
  if (!rt.load("GamePlay")) return false;
  rt.step();
  if (SceneObject* ok = rt.world().findNamed("Ok"))
    if (auto* button = ok->get<ButtonWidget>()) button->click();
  return GameManager::instance && GameManager::instance->ActiveTruck;
}

// One frame of a city level while the autopilot drives it (1,200 frames:
// 20 s of game time from the start). Arg: the level (0, and 59, the one
// with the most objects).
void BM_RealCityFrame(benchmark::State& state) {
  auto rt = gameRuntime();
  if (!rt || !startLevel(*rt, static_cast<std::int32_t>(state.range(0)))) {
    state.SkipWithError("the GamePlay scene did not start");
    return;
  }
  Autopilot pilot(rt->world(), *GameManager::instance->ActiveTruck.get());
  for (auto _ : state) {
    pilot.drive();
    rt->step();
  }
}
BENCHMARK(BM_RealCityFrame)->Arg(0)->Arg(59)->Iterations(1200)->Unit(benchmark::kMicrosecond);

// Loading a city level from its scene file (read and parsed every time)
// and tearing the previous one down, as every level did before prototypes.
void BM_RealLevelLoadFromFile(benchmark::State& state) {
  auto rt = gameRuntime(false);
  std::int32_t level = 0;
  for (auto _ : state)
    if (!startLevel(*rt, level++ % 60)) state.SkipWithError("the GamePlay scene did not start");
}
BENCHMARK(BM_RealLevelLoadFromFile)->Unit(benchmark::kMillisecond);

// Reading and parsing a scene file alone, nothing built. Arg: 0 the city
// scene GamePlay.json, 1 the offroad scene (terrain samples: mostly numbers).
void BM_RealSceneParse(benchmark::State& state) {
  const char* file = state.range(0) == 0 ? "scenes/GamePlay.json" : "scenes/GamePlayOffroad.json";
  for (auto _ : state) {
    const ContentFile read = readContentFile(contentDir(), file, kMaxJsonFileBytes);
    JsonDocument doc;
    std::string error;
    if (!read.ok() || !doc.parse(read.bytes, file, error)) state.SkipWithError("the scene file did not parse");
    benchmark::DoNotOptimize(doc.root());
  }
}
BENCHMARK(BM_RealSceneParse)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The first level of a run, as a window starts it with --level city:0: a
// fresh game, the city scene read, parsed and built once, level 0 copied
// from it, its first frame and the briefing's "Ok".
void BM_RealFirstLevelLoad(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto rt = gameRuntime(true);
    state.ResumeTiming();
    if (!startLevel(*rt, 0)) state.SkipWithError("the GamePlay scene did not start");
    state.PauseTiming();
    rt.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_RealFirstLevelLoad)->Unit(benchmark::kMillisecond);

// The same with its meshes, as a window's first frame makes them before they
// go to the GPU: the model files read (none read before), the static world
// gathered and merged into its batched meshes.
void BM_RealFirstLevelLoadWithMeshes(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto rt = gameRuntime(true);
    render::ModelFiles::useFolder({});
    state.ResumeTiming();
    render::ModelFiles::useFolder(contentDir());
    if (!startLevel(*rt, 0)) state.SkipWithError("the GamePlay scene did not start");
    const render::BatchMeshes meshes = render::buildBatch(gatherScene(rt->world()).draw.statics);
    benchmark::DoNotOptimize(meshes.groups[0].vertices.data());
    state.PauseTiming();
    rt.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_RealFirstLevelLoadWithMeshes)->Unit(benchmark::kMillisecond);

// A level switch: the next city level copied from the scene's prototype,
// the previous one torn down, its first frame run.
void BM_RealLevelSwitch(benchmark::State& state) {
  auto rt = gameRuntime(true);
  std::int32_t level = 0;
  startLevel(*rt, level++);
  for (auto _ : state)
    if (!startLevel(*rt, level++ % 60)) state.SkipWithError("the GamePlay scene did not start");
}
BENCHMARK(BM_RealLevelSwitch)->Unit(benchmark::kMillisecond);

bool startOffroadLevel(Runtime& rt, std::int32_t level) {
  MainMenu::levelNo = level;
  MainMenu::Carnum = 3 * (level / 20);
  if (!rt.load("GamePlayOffroad")) return false;
  rt.step();
  if (SceneObject* ok = rt.world().findNamed("Ok"))
    if (auto* button = ok->get<ButtonWidget>()) button->click();
  return OffroadGameManager::instance && OffroadGameManager::instance->ActiveTruck;
}

// One frame of an offroad level (its terrain's heightfield under the wheel
// rays and the autopilot's ray) while the autopilot drives it, 1,200 frames
// from the start. Arg: the level (0, and 54, a long one with a big truck).
void BM_RealOffroadFrame(benchmark::State& state) {
  auto rt = gameRuntime();
  if (!rt || !startOffroadLevel(*rt, static_cast<std::int32_t>(state.range(0)))) {
    state.SkipWithError("the GamePlayOffroad scene did not start");
    return;
  }
  Autopilot pilot(rt->world(), *OffroadGameManager::instance->ActiveTruck.get());
  for (auto _ : state) {
    pilot.drive();
    rt->step();
  }
}
BENCHMARK(BM_RealOffroadFrame)->Arg(0)->Arg(54)->Iterations(1200)->Unit(benchmark::kMicrosecond);

// A switch to the next offroad level, copied from the scene's prototype
// (its terrain's samples included), and its first frame.
void BM_RealOffroadLevelSwitch(benchmark::State& state) {
  auto rt = gameRuntime(true);
  std::int32_t level = 0;
  startOffroadLevel(*rt, level++);
  for (auto _ : state)
    if (!startOffroadLevel(*rt, level++ % 60)) state.SkipWithError("the GamePlayOffroad scene did not start");
}
BENCHMARK(BM_RealOffroadLevelSwitch)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace hauler
