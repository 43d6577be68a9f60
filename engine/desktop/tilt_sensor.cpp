#include "engine/desktop/tilt_sensor.h"

#include <algorithm>
#include <cmath>

#include "platform/math.h"

#ifdef __EMSCRIPTEN__
#include <emscripten/html5.h>
#endif

namespace hauler {

namespace {

// The screen's rightward direction in the device's x and y, per display
// orientation: landscape has the device's right side up, so the screen's
// right is the device's bottom.
struct ScreenRight {
  SDL_DisplayOrientation orientation;
  float x, y;
};
constexpr ScreenRight kScreenRight[] = {
    {SDL_ORIENTATION_PORTRAIT, 1, 0},
    {SDL_ORIENTATION_PORTRAIT_FLIPPED, -1, 0},
    {SDL_ORIENTATION_LANDSCAPE, 0, -1},
    {SDL_ORIENTATION_LANDSCAPE_FLIPPED, 0, 1},
};

}  // namespace

TiltSensor::TiltSensor() {
  started_ = SDL_WasInit(SDL_INIT_SENSOR) == 0 && SDL_InitSubSystem(SDL_INIT_SENSOR) == 0;
  for (int i = 0; i < SDL_NumSensors() && !sensor_; ++i)
    if (SDL_SensorGetDeviceType(i) == SDL_SENSOR_ACCEL) sensor_ = SDL_SensorOpen(i);
#ifdef __EMSCRIPTEN__
  if (!sensor_)
    emscripten_set_devicemotion_callback(
        this, EM_FALSE,
        [](int type, const EmscriptenDeviceMotionEvent* e, void* self) { return takePageReading(type, e, self); });
#endif
}

TiltSensor::~TiltSensor() {
#ifdef __EMSCRIPTEN__
  if (!sensor_) emscripten_set_devicemotion_callback(nullptr, EM_FALSE, nullptr);
#endif
  if (sensor_) SDL_SensorClose(sensor_);
  if (started_) SDL_QuitSubSystem(SDL_INIT_SENSOR);
}

float TiltSensor::steer() const {
  if (pageReadings_) return steerFrom(page_, pageOrientation_);
  float a[3] = {0, 0, 0};
  if (!sensor_ || SDL_SensorGetData(sensor_, a, 3) != 0) return 0;
  return steerFrom(a, SDL_GetDisplayOrientation(0));
}

// The web build's glue: the page's device motion events carry the
// acceleration with gravity in the same axes and signs as SDL's readings,
// and the screen's angle from its natural orientation says how the display
// is turned (90: turned left, its right side up).
int TiltSensor::takePageReading(int /*eventType*/, const void* motionEvent, void* sensor) {
#ifdef __EMSCRIPTEN__
  const auto* e = static_cast<const EmscriptenDeviceMotionEvent*>(motionEvent);
  auto* self = static_cast<TiltSensor*>(sensor);
  if ((e->supportedFields & EMSCRIPTEN_DEVICE_MOTION_EVENT_SUPPORTS_ACCELERATION_INCLUDING_GRAVITY) == 0)
    return EM_FALSE;
  self->page_[0] = static_cast<float>(e->accelerationIncludingGravityX);
  self->page_[1] = static_cast<float>(e->accelerationIncludingGravityY);
  self->page_[2] = static_cast<float>(e->accelerationIncludingGravityZ);
  // A desktop browser may send events without a sensor behind them: only a
  // reading of gravity counts.
  const float* a = self->page_;
  self->pageReadings_ = self->pageReadings_ || a[0] * a[0] + a[1] * a[1] + a[2] * a[2] > 1;
  EmscriptenOrientationChangeEvent o{};
  if (emscripten_get_orientation_status(&o) == EMSCRIPTEN_RESULT_SUCCESS) {
    const int angle = ((o.orientationAngle % 360) + 360) % 360;
    self->pageOrientation_ = angle == 90    ? SDL_ORIENTATION_LANDSCAPE
                             : angle == 180 ? SDL_ORIENTATION_PORTRAIT_FLIPPED
                             : angle == 270 ? SDL_ORIENTATION_LANDSCAPE_FLIPPED
                                            : SDL_ORIENTATION_PORTRAIT;
  }
#else
  (void)motionEvent;
  (void)sensor;
#endif
  return 0;
}

float TiltSensor::steerFrom(const float a[3], SDL_DisplayOrientation orientation) {
  const float length = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
  if (length < 1) return 0;  // falling, or no reading yet
  ScreenRight right = kScreenRight[0];
  for (const ScreenRight& r : kScreenRight)
    if (r.orientation == orientation) right = r;
  // Up along the screen's right: negative when the right edge is down.
  const float along = (a[0] * right.x + a[1] * right.y) / length;
  const float degrees = std::asin(std::clamp(-along, -1.0f, 1.0f)) / kDegToRad;
  // A hand never holds the device quite level: the dead zone's share is taken
  // off, so the steering starts from 0 past it.
  if (std::fabs(degrees) < kDeadZoneDegrees) return 0;
  const float past = degrees - std::copysign(kDeadZoneDegrees, degrees);
  return std::clamp(past / (kFullTiltDegrees - kDeadZoneDegrees), -1.0f, 1.0f);
}

}  // namespace hauler
