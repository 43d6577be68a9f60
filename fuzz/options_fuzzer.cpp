// libFuzzer entry point; the checks live in fuzz_targets.h.

#include <cstdio>
#include <cstdlib>

#include "fuzz/fuzz_targets.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (const std::string fault = hauler::fuzz::optionsTarget(data, size); !fault.empty()) {
    std::fprintf(stderr, "options: %s\n", fault.c_str());
    std::abort();
  }
  return 0;
}
