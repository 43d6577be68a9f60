/*
 * Finds the content folder from the executable's own path, taking the first candidate that holds a
 * build.json file.
 */
#include "engine/install_dirs.h"

#include <system_error>

#ifndef HAULER_CONTENT_FROM_BINDIR
#define HAULER_CONTENT_FROM_BINDIR "../share/hauler/content"
#endif

namespace hauler {

std::filesystem::path executableDir() {
  std::error_code ec;
  // Linux's link to the running program; if it cannot be read, the empty path leads to no
  // candidates and findContentDir's first message.
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::path() : exe.parent_path();
}

std::vector<std::filesystem::path> contentCandidates(const std::filesystem::path& exeDir) {
  if (exeDir.empty()) return {};
  // Normalised as text alone, so the folder need not exist: /opt/bin gives
  // /opt/share/hauler/content.
  return {(exeDir / HAULER_CONTENT_FROM_BINDIR).lexically_normal(), exeDir / "content"};
}

std::filesystem::path findContentDir(const std::filesystem::path& exeDir, std::string& error) {
  const std::vector<std::filesystem::path> candidates = contentCandidates(exeDir);
  std::error_code ec;
  // With `ec` a folder that cannot be examined is passed over instead of throwing.
  for (const auto& dir : candidates)
    if (std::filesystem::is_regular_file(dir / "build.json", ec)) return dir;
  if (candidates.empty()) {
    error = "cannot tell where the executable is; name the content folder with --content DIR";
    return {};
  }
  error = "no game content found in";
  for (std::size_t i = 0; i < candidates.size(); ++i) error += (i == 0 ? " " : " or ") + candidates[i].string();
  error += "; name the content folder with --content DIR";
  return {};
}

}  // namespace hauler
