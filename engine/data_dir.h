#pragma once
// Where the game keeps the player's files, following the XDG base directory
// rules: $XDG_DATA_HOME/hauler when XDG_DATA_HOME holds an absolute path,
// otherwise $HOME/.local/share/hauler. A command-line option may override it.

#include <filesystem>
#include <string_view>

namespace hauler {

inline constexpr std::string_view kSettingsFileName = "settings.db";

// The rule itself, given the two variables (null when unset). A relative or
// empty XDG_DATA_HOME is ignored, as the XDG rules ask; a relative or empty
// HOME gives an empty path.
[[nodiscard]] std::filesystem::path dataDirFrom(const char* xdgDataHome, const char* home);

// The rule applied to this process's environment. When HOME is unusable the
// home folder from the user database is used; when there is none either, the
// result is empty and the caller must ask for an explicit folder.
[[nodiscard]] std::filesystem::path defaultDataDir();

// defaultDataDir() / kSettingsFileName, or empty when the folder is unknown.
[[nodiscard]] std::filesystem::path defaultSettingsFile();

}  // namespace hauler
