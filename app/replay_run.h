#pragma once
// The executable's recorded runs: --record FILE with --autoplay of one level
// writes the autopilot's run frame by frame (in a window, the player's last
// level run); --replay FILE plays a recording back, headless or in a window,
// and checks that it ends as recorded.

#include <filesystem>
#include <iosfwd>
#include <memory>
#include <optional>

#include "app/options.h"
#include "engine/replay.h"

namespace hauler {

class Runtime;

// The game's levels as a run keeper sees them: a level run starts when one
// of the three level scenes loads (with the menu's level and truck), and
// stands as its run manager says.
[[nodiscard]] LevelRunProbe gameLevelProbe();

// A recording read and found to fit this build and content, with the
// options to play it with (its seed, empty save data); nullopt after
// saying why on `err`.
struct ReplayToPlay {
  Replay replay;
  Options played;
};
[[nodiscard]] std::optional<ReplayToPlay> readReplayToPlay(const Options& options, std::ostream& err);
// Loads the recording's level scene as it started; false after saying why.
bool startReplay(Runtime& runtime, const Replay& replay, std::ostream& err);
// Reports how the played-back run ended against the recording: 0 when as
// recorded, 1 otherwise.
int reportReplayEnd(const Replay& replay, const std::string& file, std::ostream& out, std::ostream& err);
// Writes a recording to `file` and says so on `out`; the exit status.
int writeRecording(const Replay& replay, const std::filesystem::path& file, std::ostream& out, std::ostream& err);

// Plays options.autoplay (one level) with the autopilot, prints its table
// row and writes the recording to options.record. Returns the exit status.
int runRecorded(const Options& options, std::ostream& out, std::ostream& err);
// Plays options.replay headless; 0 when it ends as recorded, 1 when it was
// refused or ended otherwise. (runWindowed() plays one in a window.)
int runReplay(const Options& options, std::ostream& out, std::ostream& err);

}  // namespace hauler
