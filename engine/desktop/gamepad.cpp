/*
 * Turns SDL controller events and axis positions into driving input. handle has to see the added
 * and removed events, because that is where open_ gains and loses its controllers; buttons that
 * act once come back from it as actions. Steering, throttle and the hand brake are states, so
 * drive polls them from the open controllers instead. The destructor closes the controllers before
 * it shuts the subsystem down.
 */
#include "engine/desktop/gamepad.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace hauler {

namespace {

// A stick rests within this share of its travel: no steering.
constexpr float kStickDeadZone = 0.15f;
constexpr float kTriggerDeadZone = 0.05f;

constexpr std::array<std::pair<SDL_GameControllerButton, DriveAction>, 4> kButtonActions{{
    {SDL_CONTROLLER_BUTTON_A, DriveAction::Horn},
    {SDL_CONTROLLER_BUTTON_Y, DriveAction::Camera},
    {SDL_CONTROLLER_BUTTON_START, DriveAction::Pause},
    {SDL_CONTROLLER_BUTTON_BACK, DriveAction::Pause},
}};

// With a dead zone of 0.15, a reading of 0.575 gives (0.575 - 0.15) / 0.85 = 0.5. SDL's lowest
// reading, -32768, lands just below -1 and is clamped.
float axis(SDL_GameController* pad, SDL_GameControllerAxis a, float deadZone) {
  const float v = static_cast<float>(SDL_GameControllerGetAxis(pad, a)) / 32767.0f;
  if (std::fabs(v) < deadZone) return 0;
  // The travel past the dead zone, so the response starts at 0.
  return std::clamp((v - std::copysign(deadZone, v)) / (1 - deadZone), -1.0f, 1.0f);
}

}  // namespace

Gamepads::Gamepads() {
  // Controllers already plugged in arrive as "added" events.
  started_ = SDL_WasInit(SDL_INIT_GAMECONTROLLER) == 0 && SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
}

Gamepads::~Gamepads() {
  for (const auto& [id, pad] : open_) SDL_GameControllerClose(pad);
  // SDL's device threads end here, not at exit beside the leak checker.
  if (started_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

std::optional<DriveAction> Gamepads::handle(const SDL_Event& e) {
  switch (e.type) {
    case SDL_CONTROLLERDEVICEADDED:
      if (SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which)) {
        const int id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
        // SDL counts the opens of one controller, so a repeated added event has to give its extra
        // open back.
        if (!open_.emplace(id, pad).second) SDL_GameControllerClose(pad);
      }
      return {};
    case SDL_CONTROLLERDEVICEREMOVED:
      // Here which is the instance id that open_ is keyed by; in the added event it is a device
      // index.
      if (const auto it = open_.find(e.cdevice.which); it != open_.end()) {
        SDL_GameControllerClose(it->second);
        open_.erase(it);
      }
      return {};
    case SDL_CONTROLLERBUTTONDOWN:
      for (const auto& [button, action] : kButtonActions)
        if (e.cbutton.button == button) return action;
      return {};
    default: return {};
  }
}

PadDrive Gamepads::drive() const {
  PadDrive d;
  for (const auto& [id, pad] : open_) {
    d.steer += axis(pad, SDL_CONTROLLER_AXIS_LEFTX, kStickDeadZone);
    d.throttle += axis(pad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, kTriggerDeadZone) -
                  axis(pad, SDL_CONTROLLER_AXIS_TRIGGERLEFT, kTriggerDeadZone);
    d.handBrake = d.handBrake || SDL_GameControllerGetButton(pad, SDL_CONTROLLER_BUTTON_B) != 0;
  }
  // Several controllers add up: two sticks at 0.7 make 1.4, which is held to 1.
  d.steer = std::clamp(d.steer, -1.0f, 1.0f);
  d.throttle = std::clamp(d.throttle, -1.0f, 1.0f);
  return d;
}

}  // namespace hauler
