#include "engine/desktop/input_mapper.h"

#include <SDL.h>

#include <algorithm>

#include "platform/services.h"
#include "platform/vehicle.h"

namespace hauler {

namespace {

// Mouse movement in pixels is scaled to the size of a stick's axis.
constexpr float kMouseAxisPerPixel = 0.1f;

bool anyHeld(const std::set<std::string>& held, std::initializer_list<const char*> keys) {
  return std::any_of(keys.begin(), keys.end(), [&](const char* k) { return held.count(k) > 0; });
}

}  // namespace

std::string InputMapper::keyName(int key) {
  if (key >= SDLK_a && key <= SDLK_z) return std::string(1, static_cast<char>('A' + (key - SDLK_a)));
  if (key >= SDLK_0 && key <= SDLK_9) return std::string(1, static_cast<char>('0' + (key - SDLK_0)));
  switch (key) {
    case SDLK_SPACE: return "Space";
    case SDLK_ESCAPE: return std::string(InputState::kBackKey);
    case SDLK_RETURN: return "Return";
    case SDLK_LSHIFT: return "Left Shift";
    case SDLK_RSHIFT: return "Right Shift";
    case SDLK_UP: return "Up";
    case SDLK_DOWN: return "Down";
    case SDLK_LEFT: return "Left";
    case SDLK_RIGHT: return "Right";
    default: return {};
  }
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
  if (event.type == SDL_KEYDOWN) {
    if (event.key.repeat) return true;
    held_.insert(name);
    // The hand brake key is set with the touch control's share in applyAxes.
    if (name != VehicleDriveController::kHandBrakeKey) input.press(name);
  } else {
    held_.erase(name);
    if (name != VehicleDriveController::kHandBrakeKey) input.release(name);
  }
  return true;
}

void InputMapper::applyAxes(InputState& input, float touchSteer, float touchThrottle, bool touchHandBrake) {
  const float steer = (anyHeld(held_, {"D", "Right"}) ? 1.0f : 0.0f) - (anyHeld(held_, {"A", "Left"}) ? 1.0f : 0.0f);
  const float throttle = (anyHeld(held_, {"W", "Up"}) ? 1.0f : 0.0f) - (anyHeld(held_, {"S", "Down"}) ? 1.0f : 0.0f);
  input.setAxis(VehicleDriveController::kSteerAxis, std::clamp(steer + touchSteer, -1.0f, 1.0f));
  input.setAxis(VehicleDriveController::kThrottleAxis, std::clamp(throttle + touchThrottle, -1.0f, 1.0f));
  // An axis holds one unit a frame; what a fast move gives beyond it turns
  // on over the next frames instead of being lost.
  const float lookX = std::clamp(mouseX_, -1.0f, 1.0f), lookY = std::clamp(mouseY_, -1.0f, 1.0f);
  input.setAxis("Mouse X", lookX);
  input.setAxis("Mouse Y", lookY);
  mouseX_ -= lookX;
  mouseY_ -= lookY;

  const bool handBrake = held_.count(VehicleDriveController::kHandBrakeKey) > 0 || touchHandBrake;
  if (handBrake && !handBrakeHeld_) input.press(VehicleDriveController::kHandBrakeKey);
  if (!handBrake && handBrakeHeld_) input.release(VehicleDriveController::kHandBrakeKey);
  handBrakeHeld_ = handBrake;
}

}  // namespace hauler
