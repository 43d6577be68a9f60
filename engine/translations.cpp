/*
 * Loads a JSON table of texts and uses it to translate what the game shows. Each line of a text
 * has its number runs cut out to form the lookup key, and the same runs are then put back into the
 * translated pattern. Finished texts are kept in a cache, so a repeated text skips the splitting
 * and lookup.
 */
#include "engine/translations.h"

#include <array>
#include <cctype>
#include <nlohmann/json.hpp>
#include <vector>

#include "engine/content_file.h"

namespace hauler {

namespace {

constexpr std::array<Language, 2> kLanguages{{{"en", "English"}, {"de", "Deutsch"}}};

// The cast matters: std::isdigit is undefined for negative values, which a plain char can hold in
// UTF-8 text.
bool isDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

// The number runs of a line, in order.
std::vector<std::string_view> numbersOf(std::string_view line) {
  std::vector<std::string_view> out;
  std::size_t i = 0;
  while (i < line.size()) {
    if (!isDigit(line[i])) {
      ++i;
      continue;
    }
    std::size_t end = i;
    // A separator joins the run only when a digit follows, so "1:05.3," yields "1:05.3" and leaves
    // the last comma in the text.
    while (end < line.size() && (isDigit(line[end]) || ((line[end] == '.' || line[end] == ':' || line[end] == ',') &&
                                                        end + 1 < line.size() && isDigit(line[end + 1]) && end > i)))
      ++end;
    out.push_back(line.substr(i, end - i));
    i = end;
  }
  return out;
}

}  // namespace

std::span<const Language> languages() { return kLanguages; }

std::optional<Translations> Translations::load(const std::filesystem::path& langDir, std::string_view code,
                                               std::string& error) {
  const std::string name = std::string(code) + ".json";
  const std::filesystem::path file = langDir / name;
  const ContentFile read = readContentFile(langDir, name, kMaxJsonFileBytes);
  if (!read.ok()) {
    error = read.error;
    return std::nullopt;
  }
  nlohmann::json j;
  if (!parseContentJson(read.bytes, file.string(), j, error)) return std::nullopt;
  if (!j.is_object()) {
    error = file.string() + ": a language table is an object of texts";
    return std::nullopt;
  }
  Translations t;
  for (const auto& [key, value] : j.items()) {
    if (!value.is_string()) {
      error = file.string() + ": the translation of '" + key + "' is not a text";
      return std::nullopt;
    }
    t.table_.emplace(key, value.get<std::string>());
  }
  return t;
}

std::string Translations::keyOf(std::string_view line) {
  std::string key;
  std::size_t at = 0;
  for (std::string_view number : numbersOf(line)) {
    // Each number is a view into line, so the pointer difference is its offset.
    const std::size_t start = static_cast<std::size_t>(number.data() - line.data());
    key.append(line.substr(at, start - at)).append("{}");
    at = start + number.size();
  }
  return key.append(line.substr(at));
}

std::string Translations::translateLine(std::string_view line) const {
  const auto it = table_.find(keyOf(line));
  if (it == table_.end()) return std::string(line);
  const std::vector<std::string_view> numbers = numbersOf(line);
  std::string out;
  std::size_t next = 0, at = 0;
  const std::string& pattern = it->second;
  // Numbers go in by position, so a translation cannot reorder them. Surplus numbers are dropped,
  // and a surplus "{}" stays as written through the final append.
  for (std::size_t p = pattern.find("{}"); p != std::string::npos && next < numbers.size();
       p = pattern.find("{}", at)) {
    out.append(pattern, at, p - at).append(numbers[next++]);
    at = p + 2;
  }
  return out.append(pattern, at);
}

const std::string& Translations::translate(const std::string& text) const {
  // This returns the caller's own string, not a cache entry, so the reference lives only as long
  // as the argument.
  if (table_.empty()) return text;
  if (const auto it = cache_.find(text); it != cache_.end()) return it->second;
  std::string out;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find('\n', start);
    // With no newline left, npos as the count takes the rest of the text.
    out += translateLine(std::string_view(text).substr(start, end == std::string::npos ? end : end - start));
    if (end == std::string::npos) break;
    out += '\n';
    start = end + 1;
  }
  return cache_.emplace(text, std::move(out)).first->second;
}

}  // namespace hauler
