#pragma once
// The scene files' JSON reader against nlohmann's parser, which the game's
// other content readers use: for any bytes both accept or both refuse (a
// refusal with a message), and what both accept holds the same values. The
// one difference: text after a NUL byte, which nlohmann ignores. Small
// limits let the fuzzer reach the depth and value limits too.

#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "engine/content_file.h"
#include "engine/json_document.h"

namespace hauler::fuzz {

inline nlohmann::json asNlohmann(JsonValue v) {
  switch (v.kind()) {
    case JsonValue::Kind::Null: return nullptr;
    case JsonValue::Kind::Bool: return v.boolean();
    case JsonValue::Kind::Number: return v.number();
    case JsonValue::Kind::String: return std::string(v.text());
    case JsonValue::Kind::Array: {
      nlohmann::json a = nlohmann::json::array();
      for (JsonValue e = v.first(); e; e = e.next()) a.push_back(asNlohmann(e));
      return a;
    }
    case JsonValue::Kind::Object: {
      nlohmann::json o = nlohmann::json::object();
      for (JsonValue m = v.first(); m; m = m.next()) o[std::string(m.text())] = asNlohmann(m.value());
      return o;
    }
  }
  return nullptr;
}

// Each number of nlohmann's value as a double, as the scene reader reads it.
inline nlohmann::json numbersAsDoubles(const nlohmann::json& j) {
  if (j.is_number()) return j.get<double>();
  if (j.is_array()) {
    nlohmann::json a = nlohmann::json::array();
    for (const auto& e : j) a.push_back(numbersAsDoubles(e));
    return a;
  }
  if (j.is_object()) {
    nlohmann::json o = nlohmann::json::object();
    for (auto it = j.begin(); it != j.end(); ++it) o[it.key()] = numbersAsDoubles(it.value());
    return o;
  }
  return j;
}

inline constexpr int kJsonDepth = 12;
inline constexpr std::size_t kJsonValues = 400;

// Empty when both readers agree on `text` under the given limits.
inline std::string jsonAgreement(std::string_view text, int depth, std::size_t values) {
  JsonDocument doc;
  std::string error, theirError;
  const bool ours = doc.parse(text, "T", error, depth, values);
  nlohmann::json theirs;
  const bool theirsOk = parseContentJson(text, "T", theirs, theirError, depth, values);
  // nlohmann takes a NUL byte outside text for the end of the input and
  // ignores what follows; the scene reader refuses such a file.
  if (!ours && theirsOk && text.find('\0') != std::string_view::npos &&
      (error.find("unexpected text after the value") != std::string::npos ||
       error.find("unexpected character '\\x00'") != std::string::npos))
    return {};
  if (ours != theirsOk)
    return ours ? "accepted what nlohmann refuses (" + theirError + ")" : "refused what nlohmann accepts: " + error;
  if (!ours) return error.rfind("T: ", 0) == 0 && error.size() > 3 ? "" : "a refusal without a message: " + error;
  if (asNlohmann(doc.root()) != numbersAsDoubles(theirs)) return "the values differ from nlohmann's";
  return {};
}

inline std::string jsonDocumentTarget(const std::uint8_t* data, std::size_t size) {
  return jsonAgreement({reinterpret_cast<const char*>(data), size}, kJsonDepth, kJsonValues);
}

}  // namespace hauler::fuzz
