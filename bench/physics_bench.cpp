// Real physics on scenes built in code: how fast the autopilot plays its
// practice level (a small level, no scene file: a floor under the real
// campaign's figure, which `hauler --autoplay all` gives), and the cost of
// one physics step with a truck, 20 moving kinematic vehicles and n static
// colliders (0 or 5,000: what statics add to a step).

#include <benchmark/benchmark.h>

#include "app/game_components.h"
#include "bot/autoplay_run.h"
#include "bot/practice_level.h"
#include "bot/truck_rig.h"
#include "engine/bullet_physics.h"
#include "engine/runtime.h"
#include "platform/world.h"

namespace hauler {
namespace {

RuntimeOptions bulletOptions() {
  RuntimeOptions o;
  o.registerComponents = registerAllComponents;
  o.physics = std::make_unique<BulletPhysics>();
  return o;
}

void BM_AutopilotPracticeLevel(benchmark::State& state) {
  double simulated = 0;
  for (auto _ : state) {
    Runtime rt(bulletOptions());
    rt.scenes().addBuilder(PracticeLevel::kScene, PracticeLevel::build);
    const AutoplayResult r = autoplayLevel(
        rt.world(), [&rt] { rt.step(); }, {AutoplayEnv::City, 20}, 3);
    simulated += r.seconds;
  }
  state.counters["sim_s_per_wall_s"] = benchmark::Counter(simulated, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_AutopilotPracticeLevel)->Unit(benchmark::kMillisecond);

// Traffic vehicles are kinematic bodies moved along the road each frame, as
// path movers move them.
void BM_PhysicsStepTrafficLevel(benchmark::State& state) {
  Runtime rt(bulletOptions());
  std::vector<SceneObject*> traffic;
  rt.scenes().addBuilder("Traffic", [&](World& w) {
    SceneObject& g = w.create("Ground");
    g.setPosition({0, -0.5f, 0});
    g.add<BoxCollider>([](BoxCollider& b) { b.size = {1000, 1, 1000}; });
    buildTruck(w, "Truck", TruckClass::Big, {0, 0, 0});
    for (int i = 0; i < state.range(0); ++i) {
      SceneObject& s = w.create("Building");
      s.setPosition({static_cast<float>((i % 100) * 20 - 1010), 5, static_cast<float>((i / 100) * 20 - 510)});
      s.add<BoxCollider>([](BoxCollider& b) { b.size = {10, 10, 10}; });
    }
    for (int i = 0; i < 20; ++i) {
      SceneObject& car = w.create("Car");
      car.setPosition({static_cast<float>(i * 6 - 60), 0.8f, 20});
      car.add<PhysicsBody>([](PhysicsBody& b) { b.setKinematic(true); });
      car.add<BoxCollider>([](BoxCollider& b) { b.size = {2, 1.5f, 4.5f}; });
      traffic.push_back(&car);
    }
  });
  rt.load("Traffic");
  rt.input().setAxis("Vertical", 1);
  for (auto _ : state) {
    for (SceneObject* car : traffic) car->setPosition(car->position() + Vec3{0, 0, 0.15f});
    rt.step();
  }
  state.counters["steps_per_s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PhysicsStepTrafficLevel)->Arg(0)->Arg(5000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace hauler
