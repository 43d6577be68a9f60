// hauler: a truck-driving game, played in a window. Without a window system
// the game runs headless and reports what happens.

#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "app/options.h"
#include "app/replay_run.h"
#include "app/run.h"
#include "engine/host_os.h"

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
  if (parsed.options.version) {
    std::cout << hauler::versionLine() << "\n";
    return 0;
  }
  // Before the window opens: SDL leaves a handler it finds in place, so a
  // window too ends through the run loop and saves.
  hauler::host::catchStopSignals();
  const hauler::Options& o = parsed.options;
  if (!o.autoplay.empty())
    return (o.record.empty() ? hauler::runAutoplay : hauler::runRecorded)(o, std::cout, std::cerr);
  // A window when one opens (a recording or a replay in one too), else headless.
  if (!o.headless)
    if (const std::optional<int> status = hauler::runWindowed(o, std::cout, std::cerr)) return *status;
  if (!o.replay.empty()) return hauler::runReplay(o, std::cout, std::cerr);
  return hauler::runHeadless(o, std::cout, std::cerr);
}
