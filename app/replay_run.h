#pragma once
// The executable's recorded runs: --record FILE with --autoplay of one level
// writes the autopilot's run frame by frame (in a window, the player's last
// level run); --replay FILE plays a recording back, headless or in a window,
// and checks that it ends as recorded.

#include <filesystem>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>

#include "app/options.h"
#include "engine/replay.h"

namespace hauler {

class Runtime;

// The game's levels as a run keeper sees them: a level run starts when one
// of the three level scenes loads (with the menu's level and truck), and
// stands as its run manager says.
[[nodiscard]] LevelRunProbe gameLevelProbe();

// A recording set up to play back: its own runtime (the recording's seed,
// an empty store) with the recorded level loaded as it started, and the
// player that feeds it the recorded input frame by frame. Headless and
// windowed playback share it; only how the frames are stepped differs.
class ReplayRun {
 public:
  // The recording of options.replay, read and found to fit this build and
  // content, and started; nullptr after saying why on `err`.
  [[nodiscard]] static std::unique_ptr<ReplayRun> start(const Options& options, std::ostream& err);
  ReplayRun(const ReplayRun&) = delete;
  ReplayRun& operator=(const ReplayRun&) = delete;
  ~ReplayRun();

  [[nodiscard]] Runtime& runtime() { return *runtime_; }
  [[nodiscard]] const Replay& replay() const { return replay_; }
  [[nodiscard]] const ReplayPlayer& player() const { return *player_; }
  // How the played-back run ended against the recording, said on `out` or
  // `err`: 0 when as recorded, 1 when a recorded button was missing or the
  // run ended otherwise.
  [[nodiscard]] int report(std::ostream& out, std::ostream& err) const;

 private:
  ReplayRun(Replay replay, std::string file);

  Replay replay_;
  std::string file_;
  std::unique_ptr<Runtime> runtime_;
  std::optional<ReplayPlayer> player_;
};
// Writes a recording to `file` and says so on `out`; the exit status.
int writeRecording(const Replay& replay, const std::filesystem::path& file, std::ostream& out, std::ostream& err);

// Plays options.autoplay (one level) with the autopilot, prints its table
// row and writes the recording to options.record. Returns the exit status.
int runRecorded(const Options& options, std::ostream& out, std::ostream& err);
// Plays options.replay headless; 0 when it ends as recorded, 1 when it was
// refused or ended otherwise. (runWindowed() plays one in a window.)
int runReplay(const Options& options, std::ostream& out, std::ostream& err);

}  // namespace hauler
