// The cost of one save of the settings file with its full durability: 20
// changed keys committed in one transaction, as at the end of a level.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "engine/sqlite_store.h"

namespace {

namespace fs = std::filesystem;

void BM_SaveTwentyChangedKeys(benchmark::State& state) {
  std::string pattern = (fs::temp_directory_path() / "hauler-bench-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) {
    state.SkipWithError("could not create a temporary folder");
    return;
  }
  const fs::path dir = pattern;
  {
    auto opened = hauler::SqliteStore::open(dir / "settings.db");
    hauler::SqliteStore& store = *opened.store;
    std::vector<std::string> keys;
    for (int i = 0; i < 20; ++i) keys.push_back("Levels_no" + std::to_string(i));
    // A store of realistic size: the changed keys among others left alone.
    for (int i = 0; i < 60; ++i) store.set("Other" + std::to_string(i), i);
    if (!store.save()) state.SkipWithError(store.lastError().c_str());

    std::int32_t value = 0;
    for (auto _ : state) {
      ++value;
      for (const std::string& key : keys) store.set(key, value);
      if (!store.save()) {
        state.SkipWithError(store.lastError().c_str());
        break;
      }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(keys.size()));
  }
  std::error_code ec;
  fs::remove_all(dir, ec);
}
BENCHMARK(BM_SaveTwentyChangedKeys)->Unit(benchmark::kMicrosecond);

}  // namespace
