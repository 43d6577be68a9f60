#pragma once

#include <filesystem>
#include <iosfwd>
#include <optional>

#include "app/options.h"

namespace hauler {

class Runtime;

// The content folder the options name, or the one beside the build.
[[nodiscard]] std::filesystem::path contentFolder(const Options& options);
// The build's scene list and the game's text settings from the content folder.
bool loadContent(Runtime& runtime, const Options& options, std::ostream& err);

// Runs the game headless as the options say and reports to `out`; returns
// the process exit status.
int runHeadless(const Options& options, std::ostream& out, std::ostream& err);
// Lets the autopilot play the levels of options.autoplay headless with real
// physics and prints their table; returns the process exit status.
int runAutoplay(const Options& options, std::ostream& out, std::ostream& err);
// Plays the game in a window. Returns nullopt, having said why in one line on
// `err`, when no window can be opened and the options allow running headless
// instead; otherwise the process exit status.
[[nodiscard]] std::optional<int> runWindowed(const Options& options, std::ostream& out, std::ostream& err);

}  // namespace hauler
