#pragma once
// The executable's command line.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "bot/autoplay_run.h"

namespace hauler {

struct Options {
  bool help = false;
  bool headless = false;
  bool windowed = false;      // --windowed: a window or an error, never headless
  bool fullscreen = false;
  bool stats = false;         // frame-time and memory figures on exit (window)
  std::string screenshot;     // a PNG of the window's last frame; empty: none
  std::string scene;          // empty: the build's first scene
  std::optional<double> seconds;
  std::string dataDir;        // empty: the XDG data folder
  std::string contentDir;     // empty: the content folder next to the build
  std::uint32_t seed = 1;
  // --autoplay: the levels the autopilot plays, in order; empty: no autoplay.
  std::vector<AutoplayLevel> autoplay;
  std::optional<std::int32_t> truck;  // --truck: every level with this truck
  std::int32_t soak = 0;              // --soak: passes over the autoplay levels; 0: one, no figures
  bool crash = false;                 // --crash: the autopilot drives each level into its failure
};

struct ParseResult {
  Options options;
  std::string error;  // one line naming the bad option or value; empty when fine
};

[[nodiscard]] ParseResult parseOptions(const std::vector<std::string>& args);
[[nodiscard]] std::string usage();

}  // namespace hauler
