#pragma once

#include <iosfwd>

#include "app/options.h"

namespace hauler {

// Runs the game headless as the options say and reports to `out`; returns
// the process exit status.
int runHeadless(const Options& options, std::ostream& out, std::ostream& err);
// Lets the autopilot play the levels of options.autoplay headless with real
// physics and prints their table; returns the process exit status.
int runAutoplay(const Options& options, std::ostream& out, std::ostream& err);

}  // namespace hauler
