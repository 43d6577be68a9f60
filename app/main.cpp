// hauler: a truck-driving game. Without a window system the game runs
// headless and reports what happens.

#include <iostream>
#include <string>
#include <vector>

#include "app/options.h"
#include "app/run.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  const hauler::ParseResult parsed = hauler::parseOptions(args);
  if (!parsed.error.empty()) {
    std::cerr << "hauler: " << parsed.error << "\n";
    return 2;
  }
  if (parsed.options.help) {
    std::cout << hauler::usage();
    return 0;
  }
  if (!parsed.options.autoplay.empty()) return hauler::runAutoplay(parsed.options, std::cout, std::cerr);
  return hauler::runHeadless(parsed.options, std::cout, std::cerr);
}
