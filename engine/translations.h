#pragma once
// The game's own texts in the player's language. A language is a JSON table
// in the content (content/lang/<code>.json) from the English text to its
// translation; "{}" in a key stands for a number (a run of digits, with
// ".", ":" or "," between digits), so "Level {}" covers "Level 1" to
// "Level 20" and "Time {}  best {}" a time and a best time. A multi-line
// text is looked up line by line. A text without an entry is shown as it
// is: English is the source language. The game's system texts (tags,
// stored keys, button object names, log lines) never pass through here.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

namespace hauler {

struct Language {
  std::string_view code;  // the table's file name
  std::string_view name;  // shown in the options, in the language itself
};

// Every language the game offers; element 0 is English. The option
// GameOption::Language (platform/game_options.h) holds an index into it.
[[nodiscard]] std::span<const Language> languages();

class Translations {
 public:
  // No table: every text as it is.
  Translations() = default;
  // Reads the table of `code` from `langDir`; nullopt with a one-line reason
  // naming the file when it is unreadable or not an object of texts.
  [[nodiscard]] static std::optional<Translations> load(const std::filesystem::path& langDir, std::string_view code,
                                                        std::string& error);

  // The text shown for `text`; a reference into a cache, valid until the
  // next call with a text not seen before.
  [[nodiscard]] const std::string& translate(const std::string& text) const;
  [[nodiscard]] std::size_t size() const { return table_.size(); }
  [[nodiscard]] bool has(const std::string& key) const { return table_.contains(key); }

  // "Level {}" from "Level 12": the key a text is looked up by.
  [[nodiscard]] static std::string keyOf(std::string_view line);

 private:
  [[nodiscard]] std::string translateLine(std::string_view line) const;

  std::unordered_map<std::string, std::string> table_;
  mutable std::unordered_map<std::string, std::string> cache_;
};

}  // namespace hauler
