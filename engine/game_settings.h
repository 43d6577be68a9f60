#pragma once
// The game build's text settings (web page addresses, ad network ids): a
// JSON object of text values in the content folder, read into GameConfig.
//
//   {"url.store_page": "https://...", "ads.primary.banner_id": "..."}

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/services.h"

namespace hauler {

// Adds every setting of the file to `config` (later files override earlier
// ones). False with a message naming the file and the key on a bad file; a
// missing file is not an error when `optional` is set.
bool loadGameSettings(const std::filesystem::path& file, GameConfig& config, std::string& error, bool optional = false);
bool parseGameSettings(std::string_view text, std::string_view label, GameConfig& config, std::string& error);

}  // namespace hauler
