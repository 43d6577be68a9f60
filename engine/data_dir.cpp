/*
 * Works out the folder for the player's files and the settings path inside it. The environment is
 * tried first, and the user database only when that gives nothing; both go through the same rule,
 * so the folder layout is written once. An empty path means "unknown" at each level and is passed
 * up unchanged.
 */
#include "engine/data_dir.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace hauler {

namespace {

bool isAbsolute(const char* value) { return value != nullptr && value[0] == '/'; }

// The home folder recorded for this user, or empty.
std::filesystem::path homeFromUserDatabase() {
  long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  // sysconf gives -1 when the system states no size, hence the fixed fallback.
  std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
  passwd entry{};
  passwd* found = nullptr;
  // A user without an entry is not an error to getpwuid_r: it returns 0 and leaves found null, so
  // both are tested.
  if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr) {
    return {};
  }
  // pw_dir points into `buffer`, so it is copied into a path before the buffer goes.
  return isAbsolute(found->pw_dir) ? std::filesystem::path(found->pw_dir) : std::filesystem::path();
}

}  // namespace

std::filesystem::path dataDirFrom(const char* xdgDataHome, const char* home) {
  if (isAbsolute(xdgDataHome)) return std::filesystem::path(xdgDataHome) / "hauler";
  if (isAbsolute(home)) return std::filesystem::path(home) / ".local" / "share" / "hauler";
  return {};
}

std::filesystem::path defaultDataDir() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  const char* home = std::getenv("HOME");
  std::filesystem::path dir = dataDirFrom(xdg, home);
  if (!dir.empty()) return dir;
  std::filesystem::path fallbackHome = homeFromUserDatabase();
  if (fallbackHome.empty()) return {};
  return dataDirFrom(nullptr, fallbackHome.c_str());
}

std::filesystem::path defaultSettingsFile() {
  std::filesystem::path dir = defaultDataDir();
  if (dir.empty()) return {};
  return dir / kSettingsFileName;
}

}  // namespace hauler
