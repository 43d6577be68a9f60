/*
 * Lists the animation components' fields for the type description and looks up parameters by name.
 */
#include "platform/animation.h"

namespace hauler {

void AnimParams::describe(TypeBuilder<AnimParams>& t) { t.field("controller", &AnimParams::controller); }

bool AnimParams::getBool(std::string_view name) const {
  auto it = bools_.find(name);
  // A name that was never set reads as false, and find, unlike operator[], adds no entry for it.
  return it != bools_.end() && it->second;
}

std::int32_t AnimParams::getInt(std::string_view name) const {
  auto it = ints_.find(name);
  return it == ints_.end() ? 0 : it->second;
}

void AnimationPlayer::describe(TypeBuilder<AnimationPlayer>& t) {
  t.field("clip", &AnimationPlayer::clip).field("loop", &AnimationPlayer::loop);
}

}  // namespace hauler
