// libFuzzer entry point; the checks live in level_set_target.h.

#include <cstdio>
#include <cstdlib>

#include "fuzz/level_set_target.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (const std::string fault = hauler::fuzz::levelSetTarget(data, size); !fault.empty()) {
    std::fprintf(stderr, "level_set: %s\n", fault.c_str());
    std::abort();
  }
  return 0;
}
