// Replays the level builder fuzzer's seed corpus and every input that once
// made it fail through the fuzzer's checks.

#include <gtest/gtest.h>

#include <string>

#include "fuzz/level_set_target.h"
#include "fuzz/saved_inputs.h"

namespace hauler {
namespace {

TEST(LevelSetFuzzInputs, AreRefusedOrBuiltTheSameEveryTime) {
  const auto inputs = fuzz::savedInputs("level_set");
  ASSERT_FALSE(inputs.empty());
  for (const auto& input : inputs) {
    const std::string bytes = fuzz::readInput(input);
    EXPECT_EQ(fuzz::levelSetTarget(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), "") << input;
  }
}

}  // namespace
}  // namespace hauler
