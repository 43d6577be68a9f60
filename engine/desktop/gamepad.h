#pragma once
// Game controllers through SDL's game controller API: plugged in or out at
// any time while playing. The right trigger is gas, the left trigger brakes
// (then reverses), the left stick steers; buttons stand for driving
// actions, whatever keys they are bound to: A the horn, Y the camera, Start
// and Back pause (as the back key does), B the hand brake.

#include <map>
#include <optional>

#include "platform/key_bindings.h"

union SDL_Event;
struct _SDL_GameController;

namespace hauler {

// What the controllers add to the keyboard's and touch controls' share.
struct PadDrive {
  float steer = 0, throttle = 0;
  bool handBrake = false;
};

class Gamepads {
 public:
  Gamepads();
  Gamepads(const Gamepads&) = delete;
  Gamepads& operator=(const Gamepads&) = delete;
  ~Gamepads();

  // Opens and closes controllers as they come and go. For a button press,
  // the action it stands for.
  std::optional<DriveAction> handle(const SDL_Event& event);
  // The sticks and triggers of every open controller now.
  [[nodiscard]] PadDrive drive() const;
  [[nodiscard]] int count() const { return static_cast<int>(open_.size()); }

 private:
  std::map<int, _SDL_GameController*> open_;  // by joystick instance id
  bool started_ = false;                      // this object started SDL's controller subsystem
};

}  // namespace hauler
