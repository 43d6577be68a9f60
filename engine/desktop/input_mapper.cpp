#include "engine/desktop/input_mapper.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <utility>

#include "platform/services.h"
#include "platform/vehicle.h"

namespace hauler {

namespace {

// Mouse movement in pixels is scaled to the size of a stick's axis.
constexpr float kMouseAxisPerPixel = 0.1f;

// The keys other than letters and digits that the game has names for.
constexpr std::array<std::pair<SDL_Keycode, const char*>, 21> kNamedKeys{{
    {SDLK_SPACE, "Space"},
    {SDLK_ESCAPE, "Escape"},
    {SDLK_RETURN, "Return"},
    {SDLK_TAB, "Tab"},
    {SDLK_BACKSPACE, "Backspace"},
    {SDLK_LSHIFT, "Left Shift"},
    {SDLK_RSHIFT, "Right Shift"},
    {SDLK_LCTRL, "Left Ctrl"},
    {SDLK_RCTRL, "Right Ctrl"},
    {SDLK_LALT, "Left Alt"},
    {SDLK_RALT, "Right Alt"},
    {SDLK_UP, "Up"},
    {SDLK_DOWN, "Down"},
    {SDLK_LEFT, "Left"},
    {SDLK_RIGHT, "Right"},
    {SDLK_INSERT, "Insert"},
    {SDLK_DELETE, "Delete"},
    {SDLK_HOME, "Home"},
    {SDLK_END, "End"},
    {SDLK_PAGEUP, "Page Up"},
    {SDLK_PAGEDOWN, "Page Down"},
}};

}  // namespace

std::string InputMapper::keyName(int key) {
  if (key >= SDLK_a && key <= SDLK_z) return std::string(1, static_cast<char>('A' + (key - SDLK_a)));
  if (key >= SDLK_0 && key <= SDLK_9) return std::string(1, static_cast<char>('0' + (key - SDLK_0)));
  for (const auto& [code, name] : kNamedKeys)
    if (code == key) return name;
  return {};
}

bool InputMapper::handle(const SDL_Event& event, InputState& input) {
  if (event.type == SDL_MOUSEMOTION) {
    mouseX_ += static_cast<float>(event.motion.xrel) * kMouseAxisPerPixel;
    mouseY_ -= static_cast<float>(event.motion.yrel) * kMouseAxisPerPixel;
    return true;
  }
  if (event.type != SDL_KEYDOWN && event.type != SDL_KEYUP) return false;
  const std::string name = keyName(event.key.keysym.sym);
  if (name.empty()) return true;
  // The hand brake's name is set from its bound keys in applyAxes.
  const bool passed = name != VehicleDriveController::kHandBrakeKey;
  if (event.type == SDL_KEYDOWN) {
    if (event.key.repeat) return true;
    held_.insert(name);
    if (passed) input.press(name);
  } else {
    held_.erase(name);
    if (passed) input.release(name);
  }
  return true;
}

bool InputMapper::held(DriveAction action) const {
  for (int slot = 0; slot < 2; ++slot)
    if (const std::string_view k = bindings_.key(action, slot); !k.empty() && held_.count(k) > 0) return true;
  return false;
}

void InputMapper::applyAxes(InputState& input, float touchSteer, float touchThrottle, bool touchHandBrake) {
  const auto pair = [this](DriveAction plus, DriveAction minus) {
    return (held(plus) ? 1.0f : 0.0f) - (held(minus) ? 1.0f : 0.0f);
  };
  const float steer = pair(DriveAction::Right, DriveAction::Left);
  const float throttle = pair(DriveAction::Gas, DriveAction::Brake);
  input.setAxis(VehicleDriveController::kSteerAxis, std::clamp(steer + touchSteer, -1.0f, 1.0f));
  input.setAxis(VehicleDriveController::kThrottleAxis, std::clamp(throttle + touchThrottle, -1.0f, 1.0f));
  // An axis holds one unit a frame; what a fast move gives beyond it turns
  // on over the next frames instead of being lost.
  const float lookX = std::clamp(mouseX_, -1.0f, 1.0f), lookY = std::clamp(mouseY_, -1.0f, 1.0f);
  input.setAxis("Mouse X", lookX);
  input.setAxis("Mouse Y", lookY);
  mouseX_ -= lookX;
  mouseY_ -= lookY;

  const bool handBrake = held(DriveAction::HandBrake) || touchHandBrake;
  if (handBrake && !handBrakeHeld_) input.press(VehicleDriveController::kHandBrakeKey);
  if (!handBrake && handBrakeHeld_) input.release(VehicleDriveController::kHandBrakeKey);
  handBrakeHeld_ = handBrake;
}

}  // namespace hauler
