#include "engine/game_settings.h"

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

namespace hauler {

bool parseGameSettings(std::string_view text, std::string_view label, GameConfig& config, std::string& error) {
  const auto doc = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) {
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
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    if (optional && !std::filesystem::exists(file)) return true;
    error = file.string() + ": cannot be read";
    return false;
  }
  std::ostringstream text;
  text << in.rdbuf();
  return parseGameSettings(text.str(), file.string(), config, error);
}

}  // namespace hauler
