#pragma once
// Where the game finds its content: relative to its own executable, so an
// installed tree (PREFIX/bin/hauler beside PREFIX/share/hauler/content) or a
// build folder (build/app/hauler beside build/app/content) can be moved
// anywhere and still run.

#include <filesystem>
#include <string>
#include <vector>

namespace hauler {

// The folder holding the running executable, or empty when the system does
// not say.
[[nodiscard]] std::filesystem::path executableDir();

// The content folders looked at for an executable in `exeDir`, in order: the
// install tree's (PREFIX/share/hauler/content from PREFIX/bin), then the
// build folder's.
[[nodiscard]] std::vector<std::filesystem::path> contentCandidates(const std::filesystem::path& exeDir);

// The first candidate that holds a build list, or empty with `error` naming
// every folder looked at.
[[nodiscard]] std::filesystem::path findContentDir(const std::filesystem::path& exeDir, std::string& error);

}  // namespace hauler
