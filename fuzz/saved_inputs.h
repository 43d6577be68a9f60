#pragma once
// The inputs kept for a harness: the seed corpus (fuzz/corpus/<name>/) and
// every input that once made it fail (fuzz/regressions/<name>/), sorted.
// Tests replay them through the harness's checks.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace hauler::fuzz {

inline std::vector<std::filesystem::path> savedInputs(const std::string& harness) {
  const auto fuzzFolder = std::filesystem::path(__FILE__).parent_path();
  std::vector<std::filesystem::path> inputs;
  for (const char* kind : {"corpus", "regressions"}) {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(fuzzFolder / kind / harness, ec)) {
      // Dot files only keep empty folders in the repository.
      if (entry.is_regular_file() && !entry.path().filename().string().starts_with('.')) inputs.push_back(entry.path());
    }
  }
  std::sort(inputs.begin(), inputs.end());
  return inputs;
}

inline std::string readInput(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace hauler::fuzz
