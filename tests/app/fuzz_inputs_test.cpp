// Replays every input the fuzzers start from (fuzz/corpus/) and every input
// that once made one of them fail (fuzz/regressions/) through the same checks
// the fuzzers make, so that a fault once found stays fixed.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz/fuzz_targets.h"

namespace hauler {
namespace {

namespace fs = std::filesystem;

const fs::path kFuzzFolder = fs::path(__FILE__).parent_path().parent_path().parent_path() / "fuzz";

using Target = std::string (*)(const std::uint8_t*, std::size_t);

struct Harness {
  const char* name;
  Target target;
};

class FuzzInputs : public ::testing::TestWithParam<Harness> {};

TEST_P(FuzzInputs, AreHandledSoundly) {
  std::vector<fs::path> inputs;
  for (const char* kind : {"corpus", "regressions"}) {
    const fs::path folder = kFuzzFolder / kind / GetParam().name;
    ASSERT_TRUE(fs::is_directory(folder)) << folder;
    for (const auto& entry : fs::directory_iterator(folder))
      if (entry.is_regular_file()) inputs.push_back(entry.path());
  }
  std::sort(inputs.begin(), inputs.end());
  ASSERT_FALSE(inputs.empty());
  for (const fs::path& input : inputs) {
    const std::string bytes = fuzz::readFile(input);
    const std::string fault =
        GetParam().target(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    EXPECT_EQ(fault, "") << input;
  }
}

INSTANTIATE_TEST_SUITE_P(Harnesses, FuzzInputs,
                         ::testing::Values(Harness{"scene_file", fuzz::sceneFileTarget},
                                           Harness{"settings_store", fuzz::settingsStoreTarget},
                                           Harness{"options", fuzz::optionsTarget}),
                         [](const ::testing::TestParamInfo<Harness>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace hauler
