#pragma once
// The one way the game reads a file of its content folder (scene files, the
// build list, game settings, sounds, models, images). The folder may come
// from anywhere (--content), so a file is read only when it is a regular
// file that lies inside the folder once every symlink is resolved, and only
// up to a size limit: a symlink to /dev/zero, a FIFO, a folder, a link that
// leads out of the folder or a file far larger than any the game ships are
// refused with a message naming the file and the reason, before anything
// large is read.
//
// JSON content is parsed under limits on nesting depth and element count, so
// a crafted file cannot take unbounded memory while it is parsed.

#include <cstdint>
#include <filesystem>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>

namespace hauler {

// Larger than any file the game ships, with room: the biggest scene is under
// 1 MB and the whole content folder is budgeted at 60 MB.
inline constexpr std::uintmax_t kMaxContentFileBytes = 64ull << 20;
// JSON text (scenes, the build list, settings) is held to less: the biggest
// scene is 0.7 MB, and parsing costs a few times a file's size in memory
// (the text, the parser's token, the value, the loader's copies).
inline constexpr std::uintmax_t kMaxJsonFileBytes = 16ull << 20;

// Limits of a JSON content file. The biggest scene holds about 50,000
// values and nests about 30 deep; the scene loader's own limit of 200
// nested objects is about 400 JSON levels.
inline constexpr int kMaxJsonDepth = 1024;
inline constexpr std::size_t kMaxJsonValues = 1'000'000;

// True when `path` is a relative path that stays inside its folder by its
// text alone: not absolute, no "..", no backslash, colon or NUL.
[[nodiscard]] bool isContentRelativePath(std::string_view path);

struct ContentFile {
  std::string bytes;
  std::string error;     // "<folder>/<path>: <reason>"; empty when read
  bool missing = false;  // the file does not exist (some readers allow that)
  [[nodiscard]] bool ok() const { return error.empty(); }
};

// Reads `relative` below `folder` whole. `relative` must pass
// isContentRelativePath; after resolving symlinks the file must still lie
// inside the (resolved) folder, be a regular file and hold at most
// `maxBytes` bytes. Never blocks on a FIFO or device.
[[nodiscard]] ContentFile readContentFile(const std::filesystem::path& folder, std::string_view relative,
                                          std::uintmax_t maxBytes = kMaxContentFileBytes);

// Parses JSON text under the depth and value limits above. On failure
// returns false with "<label>: <reason>" in `error`.
bool parseContentJson(std::string_view text, std::string_view label, nlohmann::json& out, std::string& error,
                      int maxDepth = kMaxJsonDepth, std::size_t maxValues = kMaxJsonValues);

}  // namespace hauler
