#pragma once
// The executable's command line.

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "bot/autoplay_run.h"

namespace hauler {

// How much of the game's log reaches standard error: nothing, warnings and
// authored-data diagnostics, also the game's plain lines, also its trace lines.
enum class LogLevel { Quiet, Warning, Info, Debug };

struct Options {
  bool help = false;
  bool version = false;
  bool headless = false;
  bool windowed = false;  // --windowed: a window or an error, never headless
  bool fullscreen = false;
  bool stats = false;      // frame-time and memory figures on exit (window)
  std::string screenshot;  // a PNG of the window's last frame; empty: none
  std::string scene;       // empty: the build's first scene
  std::optional<double> seconds;
  std::string dataDir;     // empty: the XDG data folder
  std::string contentDir;  // empty: the content folder next to the build
  std::uint32_t seed = 1;
  // --autoplay: the levels the autopilot plays, in order; empty: no autoplay.
  std::vector<AutoplayLevel> autoplay;
  // --level: start in this level with its briefing dismissed.
  std::optional<AutoplayLevel> level;
  std::optional<std::int32_t> truck;  // --truck: every level with this truck
  std::int32_t soak = 0;              // --soak: passes over the autoplay levels; 0: one, no figures
  bool crash = false;                 // --crash: the autopilot drives each level into its failure
  std::optional<std::int32_t> jobs;   // --jobs: autoplay worker processes; unset: one per core
  // --log-level; unset: info, or warning under --autoplay, whose table is
  // the output.
  std::optional<LogLevel> logLevel;
  std::string record;  // --record: write the autoplay level's run here
  std::string replay;  // --replay: play this recording back
};

struct ParseResult {
  Options options;
  std::string error;  // one line naming the bad option or value; empty when fine
};

// The --log-level asked for, or the run's own default.
[[nodiscard]] inline LogLevel logLevel(const Options& options, LogLevel byDefault) {
  return options.logLevel.value_or(byDefault);
}

[[nodiscard]] ParseResult parseOptions(const std::vector<std::string>& args);

// What every front-end does first with its command line: the options to run
// with, or the exit status when the run ends here (a bad option: 2 with the
// reason on `err`; --help and --version: 0 with their text on `out`).
struct CommandLine {
  Options options;
  std::optional<int> exitStatus;
};
[[nodiscard]] CommandLine readCommandLine(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
[[nodiscard]] std::string usage();
// "hauler VERSION", the line --version prints.
[[nodiscard]] std::string versionLine();

}  // namespace hauler
