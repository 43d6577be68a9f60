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
  const hauler::CommandLine line = hauler::readCommandLine({argv + 1, argv + argc}, std::cout, std::cerr);
  if (line.exitStatus) return *line.exitStatus;
  const hauler::Options& options = line.options;
  // Before the window opens: SDL leaves a handler it finds in place, so a
  // window too ends through the run loop and saves.
  hauler::host::catchStopSignals();
  if (!options.replay.empty()) return hauler::runReplay(options, std::cout, std::cerr);
  if (!options.record.empty()) return hauler::runRecorded(options, std::cout, std::cerr);
  if (!options.autoplay.empty()) return hauler::runAutoplay(options, std::cout, std::cerr);
  if (!options.headless)
    if (const std::optional<int> status = hauler::runWindowed(options, std::cout, std::cerr)) return *status;
  return hauler::runHeadless(options, std::cout, std::cerr);
}
