/*
 * Reads a JSON object of text values into GameConfig, checking every value before the first is
 * set, so a file that is rejected leaves the config as it was.
 */
#include "engine/game_settings.h"

#include <nlohmann/json.hpp>

#include "engine/content_file.h"

namespace hauler {

bool parseGameSettings(std::string_view text, std::string_view label, GameConfig& config, std::string& error) {
  nlohmann::json doc;
  std::string parseError;
  if (!parseContentJson(text, label, doc, parseError) || !doc.is_object()) {
    error = std::string(label) + ": expected a JSON object of text settings";
    return false;
  }
  for (auto it = doc.begin(); it != doc.end(); ++it) {
    if (!it->is_string()) {
      error = std::string(label) + ": setting '" + it.key() + "' must be text";
      return false;
    }
  }
  for (auto it = doc.begin(); it != doc.end(); ++it) config.set(it.key(), it->get<std::string>());
  return true;
}

bool loadGameSettings(const std::filesystem::path& file, GameConfig& config, std::string& error, bool optional) {
  ContentFile read = readContentFile(file.parent_path(), file.filename().string(), kMaxJsonFileBytes);
  if (!read.ok()) {
    // Only absence is excused: an optional file that exists but cannot be read, or is over the
    // size limit, is still an error.
    if (optional && read.missing) return true;
    error = std::move(read.error);
    return false;
  }
  return parseGameSettings(read.bytes, file.string(), config, error);
}

}  // namespace hauler
