#pragma once
// Steering by tilting the device: the first accelerometer SDL's sensor API
// reports (phones and tablets; a desktop usually has none), or in a browser
// the page's device motion events, once the first one has come. Tipping the
// screen's right edge down steers right, full lock at kFullTiltDegrees,
// whichever way the display is turned.

#include <SDL.h>

namespace hauler {

class TiltSensor {
 public:
  static constexpr float kFullTiltDegrees = 25;
  static constexpr float kDeadZoneDegrees = 2;

  TiltSensor();
  TiltSensor(const TiltSensor&) = delete;
  TiltSensor& operator=(const TiltSensor&) = delete;
  ~TiltSensor();

  [[nodiscard]] bool available() const { return sensor_ != nullptr || pageReadings_; }
  // The steering now, -1 .. 1 (0 without a sensor).
  [[nodiscard]] float steer() const;

  // The steering from an acceleration in the device's own axes (x to its
  // right, y to its top, z out of the screen, in its natural orientation;
  // at rest it reads gravity as pointing up) on a display turned so.
  [[nodiscard]] static float steerFrom(const float acceleration[3], SDL_DisplayOrientation orientation);

 private:
  SDL_Sensor* sensor_ = nullptr;
  bool started_ = false;  // this object started SDL's sensor subsystem
  // The browser's latest reading, where SDL has no sensors (web build).
  bool pageReadings_ = false;
  float page_[3] = {0, 0, 0};
  SDL_DisplayOrientation pageOrientation_ = SDL_ORIENTATION_PORTRAIT;
  static int takePageReading(int eventType, const void* motionEvent, void* sensor);
};

}  // namespace hauler
