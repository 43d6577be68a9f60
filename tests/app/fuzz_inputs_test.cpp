// Replays every input the fuzzers start from and every input that once made
// one of them fail through the same checks the fuzzers make, so that a fault
// once found stays fixed. The level builder's inputs are replayed in
// tests/tools.

#include <gtest/gtest.h>

#include <string>

#include "fuzz/fuzz_targets.h"
#include "fuzz/json_document_target.h"
#include "fuzz/saved_inputs.h"

namespace hauler {
namespace {

using Target = std::string (*)(const std::uint8_t*, std::size_t);

struct Harness {
  const char* name;
  Target target;
};

class FuzzInputs : public ::testing::TestWithParam<Harness> {};

TEST_P(FuzzInputs, AreHandledSoundly) {
  const auto inputs = fuzz::savedInputs(GetParam().name);
  ASSERT_FALSE(inputs.empty());
  for (const auto& input : inputs) {
    const std::string bytes = fuzz::readInput(input);
    EXPECT_EQ(GetParam().target(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), "") << input;
  }
}

INSTANTIATE_TEST_SUITE_P(Harnesses, FuzzInputs,
                         ::testing::Values(Harness{"scene_file", fuzz::sceneFileTarget},
                                           Harness{"json_document", fuzz::jsonDocumentTarget},
                                           Harness{"settings_store", fuzz::settingsStoreTarget},
                                           Harness{"options", fuzz::optionsTarget}),
                         [](const ::testing::TestParamInfo<Harness>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace hauler
