// Engine figures: frame dispatch against a plain loop of the same virtual
// calls (with the scripted and with the Bullet backend), sequences waiting
// and resuming, teardown, finds by tag, and loading a large scene file.
// Sizes of 100, 1,000 and 10,000 show how the per-item cost grows. Compare
// figures of one run as ratios.

#include <benchmark/benchmark.h>

#include <memory>
#include <sstream>
#include <vector>

#include "engine/bullet_physics.h"
#include "engine/runtime.h"
#include "platform/engine_components.h"
#include "platform/script_component.h"

namespace hauler {
namespace {

class Ticker : public ScriptComponent {
 public:
  void onFrame() override { ++count; }
  TimedSequence Loop() {
    for (;;) {
      co_await waitSeconds(0.05);
      ++count;
    }
  }
  std::int64_t count = 0;
};

void registerBenchComponents(ComponentRegistry& r) {
  registerEngineComponents(r);
  r.add<Ticker>("Ticker");
}

RuntimeOptions benchOptions(bool bullet = false) {
  RuntimeOptions o;
  o.registerComponents = registerBenchComponents;
  if (bullet) o.physics = std::make_unique<BulletPhysics>();
  return o;
}

// The floor: the same virtual call on the same objects, without the engine.
void BM_PlainVirtualLoop(benchmark::State& state) {
  std::vector<std::unique_ptr<Ticker>> tickers;
  for (int i = 0; i < state.range(0); ++i) tickers.push_back(std::make_unique<Ticker>());
  std::vector<Component*> list;
  for (auto& t : tickers) list.push_back(t.get());
  for (auto _ : state) {
    for (Component* c : list) c->onFrame();
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_PlainVirtualLoop)->Arg(10000);

// A whole engine frame with every component receiving its every-frame call;
// Arg 1: with the Bullet backend the game runs (an empty physics step).
void BM_FrameDispatch(benchmark::State& state) {
  Runtime rt(benchOptions(state.range(1) != 0));
  rt.scenes().addBuilder("Bench", [&](World& w) {
    for (int i = 0; i < state.range(0); ++i) w.create("T").add<Ticker>();
  });
  rt.load("Bench");
  rt.step();
  for (auto _ : state) rt.step();
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FrameDispatch)->Args({10000, 0})->Args({10000, 1});

void BM_SequencesWaitAndResume(benchmark::State& state) {
  Runtime rt(benchOptions());
  std::vector<Ticker*> tickers;
  rt.scenes().addBuilder("Bench", [&](World& w) {
    for (int i = 0; i < state.range(0); ++i) tickers.push_back(&w.create("S").add<Ticker>());
  });
  rt.load("Bench");
  rt.step();
  for (Ticker* t : tickers) t->startSequence(t->Loop());
  for (auto _ : state) rt.step();
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SequencesWaitAndResume)->Arg(100)->Arg(1000)->Arg(10000);

// Scene teardown: a scene of n objects, each with a collider under Bullet,
// replaced by an empty one. The building and the runtime's end stay outside
// the timing: destroying Bullet's world is where the heap hands the freed
// scene back to the system, a cost of the process and not of the teardown.
void BM_TeardownWithColliders(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto rt = std::make_unique<Runtime>(benchOptions(true));
    rt->scenes().addBuilder("Full", [&](World& w) {
      for (int i = 0; i < state.range(0); ++i) {
        SceneObject& o = w.create("Prop");
        o.setPosition({static_cast<float>(i % 100) * 3, 0, static_cast<float>(i / 100) * 3});
        o.add<BoxCollider>();
      }
    });
    rt->scenes().addBuilder("Empty", [](World&) {});
    rt->load("Full");
    rt->step();
    state.ResumeTiming();
    rt->load("Empty");
    state.PauseTiming();
    rt.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_TeardownWithColliders)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// The first physics step of one body object carrying n colliders: each
// collider finds its body and the body's shape is built (the runtime's end
// outside the timing, as above).
void BM_FirstStepOneBodyManyColliders(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto rt = std::make_unique<Runtime>(benchOptions(true));
    rt->scenes().addBuilder("Rig", [&](World& w) {
      SceneObject& o = w.create("Rig");
      o.add<PhysicsBody>([](PhysicsBody& b) { b.useGravity = false; });
      for (int i = 0; i < state.range(0); ++i)
        o.add<BoxCollider>([&](BoxCollider& b) { b.center = {static_cast<float>(i), 0, 0}; });
    });
    rt->load("Rig");
    state.ResumeTiming();
    rt->step();
    state.PauseTiming();
    rt.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FirstStepOneBodyManyColliders)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// Finding the first active object with a tag held by one object stays flat
// as the scene grows.
void BM_FindByTag(benchmark::State& state) {
  Runtime rt(benchOptions());
  rt.scenes().addBuilder("Bench", [&](World& w) {
    for (int i = 0; i < state.range(0); ++i) w.create("Filler").setTag("Damage");
    w.create("Start").setTag("StartingPoint");
  });
  rt.load("Bench");
  for (auto _ : state) benchmark::DoNotOptimize(rt.world().findWithTag("StartingPoint"));
}
BENCHMARK(BM_FindByTag)->Arg(1000)->Arg(100000);

// A tag with many holders, as the autopilot asks each frame: the first
// active one (the first half of the holders inactive), and a walk over all
// of them through allWithTag.
void BM_FindByTagManyHolders(benchmark::State& state) {
  Runtime rt(benchOptions());
  rt.scenes().addBuilder("Bench", [&](World& w) {
    for (int i = 0; i < state.range(0); ++i) {
      SceneObject& o = w.create("Marker");
      o.setTag("CheckPoint");
      o.setActive(i >= state.range(0) / 2);
    }
  });
  rt.load("Bench");
  for (auto _ : state) {
    benchmark::DoNotOptimize(rt.world().findWithTag("CheckPoint"));
    std::size_t live = 0;
    for (SceneObject* o : rt.world().allWithTag("CheckPoint")) live += o->activeInScene();
    benchmark::DoNotOptimize(live);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FindByTagManyHolders)->Arg(100)->Arg(1000)->Arg(10000);

std::string largeSceneText(int objects) {
  std::ostringstream s;
  s << R"({"assets": {"materials": {"grey": {"color": [0.5, 0.5, 0.5]}}}, "objects": [)";
  for (int i = 0; i < objects; ++i) {
    if (i) s << ',';
    s << R"({"name": "Prop)" << i << R"(", "id": "p)" << i << R"(", "tag": "obstacles", "position": [)" << i
      << R"(, 0, 3], "components": [{"type": "MeshRenderer", "fields": {"material": "grey"}},)"
      << R"({"type": "BoxCollider", "fields": {"size": [1, 2, 1]}}]})";
  }
  s << "]}";
  return s.str();
}

// Loading flat synthetic scene text alone (no real level: see
// level_bench.cpp): each iteration starts from an empty runtime, whose
// set-up and teardown stay outside the timing.
void BM_LoadSceneFile(benchmark::State& state) {
  const std::string text = largeSceneText(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    auto rt = std::make_unique<Runtime>(benchOptions());
    rt->scenes().addText("Large", text);
    state.ResumeTiming();
    if (!rt->load("Large")) state.SkipWithError("scene failed to load");
    state.PauseTiming();
    rt.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_LoadSceneFile)->Arg(5000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace hauler
