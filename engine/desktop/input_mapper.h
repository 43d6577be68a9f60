#pragma once
// Keyboard and mouse into the game's input: the axes "Horizontal" and
// "Vertical" and the hand brake from the keys bound to the driving actions
// (platform/key_bindings.h), the named keys the game reads by name, the
// mouse's movement as "Mouse X" and "Mouse Y", Escape as the device's back
// key.
//
// The game's "Space" key is the hand brake: it is held while a key bound
// to the hand brake is (by default the space bar), whatever key that is.
// Every other named key goes to the input by its own name as well, bound
// or not.

#include <optional>
#include <set>
#include <string>

#include "platform/key_bindings.h"

union SDL_Event;

namespace hauler {

class InputState;

class InputMapper {
 public:
  // The player's bindings, read anew each frame, so a change in the options
  // applies at once.
  void setBindings(const KeyBindings& bindings) { bindings_ = bindings; }
  [[nodiscard]] const KeyBindings& bindings() const { return bindings_; }

  // Key presses and releases go to the input at once; true when the event
  // was a key or mouse movement.
  bool handle(const SDL_Event& event, InputState& input);
  // Sets the axes from the keys held plus the touch controls' share, and
  // the hand brake from its keys or the touch control.
  void applyAxes(InputState& input, float touchSteer, float touchThrottle, bool touchHandBrake);

  // The game's name of a key, or empty for keys the game has no name for.
  [[nodiscard]] static std::string keyName(int sdlKeycode);

 private:
  [[nodiscard]] bool held(DriveAction action) const;

  KeyBindings bindings_;
  std::set<std::string, std::less<>> held_;
  float mouseX_ = 0, mouseY_ = 0;
  bool handBrakeHeld_ = false;
};

}  // namespace hauler
