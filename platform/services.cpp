/*
 * Input state, seeded random numbers, text settings and the web address check behind the engine
 * services. Look-ups hand the string_view straight to containers that can compare it, so they
 * build no temporary key, while writes make an owned one. Integer and float draws advance the same
 * engine, so the order of calls decides which values come out. The recording application puts an
 * address through the check first, and the answer decides which of its two lists receives it.
 */
#include "platform/services.h"

#include <algorithm>
#include <sstream>

namespace hauler {

float InputState::axis(std::string_view name) const {
  auto it = axes_.find(name);
  return it == axes_.end() ? 0.0f : it->second;
}

void InputState::setAxis(std::string_view name, float value) {
  axes_[std::string(name)] = std::clamp(value, -1.0f, 1.0f);
}

void InputState::press(std::string_view key) {
  held_.insert(std::string(key));
  pressed_.insert(std::string(key));
}

// Leaves pressed_ alone, so a key pressed and released within one frame still reads as pressed
// until the next beginFrame().
void InputState::release(std::string_view key) {
  auto it = held_.find(key);
  if (it != held_.end()) held_.erase(it);
}

int RandomSource::range(int minInclusive, int maxExclusive) {
  // Returns before touching the engine, so an empty range uses up no random number.
  if (maxExclusive <= minInclusive) return minInclusive;
  // The distribution includes its upper bound, hence the minus one: range(0, 3) gives 0, 1 or 2.
  std::uniform_int_distribution<int> d(minInclusive, maxExclusive - 1);
  return d(engine_);
}

float RandomSource::range(float minInclusive, float maxInclusive) {
  if (maxInclusive <= minInclusive) return minInclusive;
  std::uniform_real_distribution<float> d(minInclusive, maxInclusive);
  return d(engine_);
}

std::string RandomSource::state() const {
  std::ostringstream out;
  out << engine_;
  return out.str();
}

bool RandomSource::setState(const std::string& text) {
  std::istringstream in(text);
  // Parsed into a spare engine, so a text that fails part way leaves the running one as it was.
  std::mt19937 read;
  in >> read;
  if (in.fail()) return false;
  in >> std::ws;
  // White space may follow the state; anything else refuses the whole text.
  if (!in.eof()) return false;
  engine_ = read;
  return true;
}

std::optional<std::string> GameConfig::text(std::string_view key) const {
  auto it = values_.find(key);
  if (it == values_.end()) return std::nullopt;
  return it->second;
}

std::string GameConfig::text(std::string_view key, std::string_view fallback) const {
  auto v = text(key);
  return v ? *v : std::string(fallback);
}

bool isSafeWebAddress(std::string_view url) {
  std::string_view rest;
  if (url.starts_with("https://")) {
    rest = url.substr(8);
  } else if (url.starts_with("http://")) {
    rest = url.substr(7);
  } else {
    return false;
  }
  if (rest.empty() || rest.front() == '/' || rest.size() > 2000) return false;
  for (char c : url) {
    const auto u = static_cast<unsigned char>(c);
    if (u <= 0x20 || u >= 0x7f || c == '"' || c == '\'' || c == '`' || c == '\\' || c == '<' || c == '>') return false;
  }
  return true;
}

bool RecordingApplication::openWebPage(std::string_view url) {
  if (!isSafeWebAddress(url)) {
    refusedPages.emplace_back(url);
    return false;
  }
  openedPages.emplace_back(url);
  return true;
}

}  // namespace hauler
