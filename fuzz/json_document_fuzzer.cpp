// libFuzzer entry point; the checks live in json_document_target.h.

#include <cstdio>
#include <cstdlib>

#include "fuzz/json_document_target.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (const std::string fault = hauler::fuzz::jsonDocumentTarget(data, size); !fault.empty()) {
    std::fprintf(stderr, "json_document: %s\n", fault.c_str());
    std::abort();
  }
  return 0;
}
