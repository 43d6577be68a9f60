#pragma once
// What the level builder's fuzzer checks for one input: any bytes as a level
// set, built with the game's own templates. The builder refuses the set
// with a message, or writes a scene file that is valid JSON and the same
// bytes every time.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "tools/levelbuilder/level_builder.h"

namespace hauler::fuzz {

// content/levels/templates, found beside this file.
inline const std::map<std::string, levels::Json>& levelTemplates() {
  static const std::map<std::string, levels::Json> templates = [] {
    std::map<std::string, levels::Json> read;
    const auto folder = std::filesystem::path(__FILE__).parent_path().parent_path() / "content" / "levels";
    for (const auto& entry : std::filesystem::directory_iterator(folder / "templates")) {
      std::ifstream in(entry.path(), std::ios::binary);
      read["templates/" + entry.path().filename().string()] = levels::Json::parse(in);
    }
    return read;
  }();
  return templates;
}

inline std::string levelSetTarget(const std::uint8_t* data, std::size_t size) {
  const auto text = reinterpret_cast<const char*>(data);
  const levels::Json set = levels::Json::parse(text, text + size, nullptr, false);
  if (set.is_discarded()) return {};
  const auto& templates = levelTemplates();
  if (templates.empty()) return "no level templates found";
  // The template the set names when it is one of the game's, else the first.
  auto chosen = templates.begin();
  if (set.is_object() && set.contains("template") && set["template"].is_string()) {
    if (auto named = templates.find(set["template"].get<std::string>()); named != templates.end()) chosen = named;
  }
  std::string scene, error;
  if (!levels::buildScene(set, chosen->second, scene, error)) {
    return error.empty() ? "a refused level set gave no message" : std::string();
  }
  if (levels::Json::parse(scene, nullptr, false).is_discarded()) return "the scene written is not valid JSON";
  std::string again, againError;
  if (!levels::buildScene(set, chosen->second, again, againError) || again != scene)
    return "the same level set gave another scene";
  return {};
}

}  // namespace hauler::fuzz
