#pragma once
// Animation as the game drives it: named bool and integer parameters that
// an animation state machine (drawn by the front-end) reads, and an
// animation player whose enabled flag starts and stops it.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "platform/component.h"

namespace hauler {

class AnimParams : public Component {
 public:
  static void describe(TypeBuilder<AnimParams>& t);

  void setBool(std::string_view name, bool value) { bools_[std::string(name)] = value; }
  void setInt(std::string_view name, std::int32_t value) { ints_[std::string(name)] = value; }
  [[nodiscard]] bool getBool(std::string_view name) const;
  [[nodiscard]] std::int32_t getInt(std::string_view name) const;

  std::string controller;  // the state machine the front-end plays

 private:
  std::map<std::string, bool, std::less<>> bools_;
  std::map<std::string, std::int32_t, std::less<>> ints_;
};

// Plays one named clip while enabled.
class AnimationPlayer : public Component {
 public:
  static void describe(TypeBuilder<AnimationPlayer>& t);
  std::string clip;
  bool loop = true;
};

}  // namespace hauler
