// Engine figures: frame dispatch against a plain loop of the same virtual
// calls, sequences waiting and resuming, finds in large scenes, and loading
// a large scene file. Compare figures of one run as ratios.

#include <benchmark/benchmark.h>

#include <memory>
#include <sstream>
#include <vector>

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

RuntimeOptions benchOptions() {
  RuntimeOptions o;
  o.registerComponents = registerBenchComponents;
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

// A whole engine frame with every component receiving its every-frame call.
void BM_FrameDispatch(benchmark::State& state) {
  Runtime rt(benchOptions());
  rt.scenes().addBuilder("Bench", [&](World& w) {
    for (int i = 0; i < state.range(0); ++i) w.create("T").add<Ticker>();
  });
  rt.load("Bench");
  rt.step();
  for (auto _ : state) rt.step();
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FrameDispatch)->Arg(10000);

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
BENCHMARK(BM_SequencesWaitAndResume)->Arg(1000);

// Finding the first active object with a tag stays flat as the scene grows.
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

// Loading alone: each iteration starts from an empty runtime, whose set-up
// and teardown stay outside the timing.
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
