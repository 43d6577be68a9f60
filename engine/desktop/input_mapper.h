#pragma once
// Keyboard and mouse into the game's input: the named keys the game reads,
// the axes "Horizontal" and "Vertical" from the arrows or WASD, the mouse's
// movement as "Mouse X" and "Mouse Y", Escape as the device's back key.

#include <set>
#include <string>

union SDL_Event;

namespace hauler {

class InputState;

class InputMapper {
 public:
  // Key presses and releases go to the input at once; true when the event
  // was a key or mouse movement.
  bool handle(const SDL_Event& event, InputState& input);
  // Sets the axes from the keys held plus the touch controls' share, and
  // the hand brake key from the keyboard or the touch control.
  void applyAxes(InputState& input, float touchSteer, float touchThrottle, bool touchHandBrake);

  // The game's name of a key, or empty for keys the game has no name for.
  [[nodiscard]] static std::string keyName(int sdlKeycode);

 private:
  std::set<std::string> held_;
  float mouseX_ = 0, mouseY_ = 0;
  bool handBrakeHeld_ = false;
};

}  // namespace hauler
