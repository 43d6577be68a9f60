#pragma once
// The executable's recorded runs: --record FILE with --autoplay of one level
// writes the autopilot's run frame by frame; --replay FILE plays a recording
// back headless and checks that it ends as recorded.

#include <iosfwd>

#include "app/options.h"

namespace hauler {

// Plays options.autoplay (one level) with the autopilot, prints its table
// row and writes the recording to options.record. Returns the exit status.
int runRecorded(const Options& options, std::ostream& out, std::ostream& err);
// Plays options.replay headless; 0 when it ends as recorded, 1 when it was
// refused or ended otherwise.
int runReplay(const Options& options, std::ostream& out, std::ostream& err);

}  // namespace hauler
