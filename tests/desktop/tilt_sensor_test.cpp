// Steering by tilt: the device's reading of gravity turned into steering on
// each way the display can be turned.

#include "engine/desktop/tilt_sensor.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/math.h"

namespace hauler {
namespace {

constexpr float kG = 9.81f;

struct TiltCase {
  const char* what;
  float x, y, z;
  SDL_DisplayOrientation orientation;
  float steer;
};

// Gravity read upward, tipped by `degrees` toward the device's own x axis
// from an upright `up` axis (y upright: portrait; x upright: landscape).
float sinG(float degrees) { return kG * std::sin(degrees * kDegToRad); }
float cosG(float degrees) { return kG * std::cos(degrees * kDegToRad); }

TEST(TiltSensor, TippingTheScreensRightEdgeDownSteersRightOnEveryOrientation) {
  const float past15 =
      (15 - TiltSensor::kDeadZoneDegrees) / (TiltSensor::kFullTiltDegrees - TiltSensor::kDeadZoneDegrees);
  const float past10 =
      (10 - TiltSensor::kDeadZoneDegrees) / (TiltSensor::kFullTiltDegrees - TiltSensor::kDeadZoneDegrees);
  const TiltCase cases[] = {
      {"portrait, level", 0, kG, 0, SDL_ORIENTATION_PORTRAIT, 0},
      {"portrait, right edge down", -sinG(15), cosG(15), 0, SDL_ORIENTATION_PORTRAIT, past15},
      {"portrait, left edge down", sinG(15), cosG(15), 0, SDL_ORIENTATION_PORTRAIT, -past15},
      {"portrait upside down, its right edge down", sinG(15), -cosG(15), 0, SDL_ORIENTATION_PORTRAIT_FLIPPED, past15},
      {"landscape, level", kG, 0, 0, SDL_ORIENTATION_LANDSCAPE, 0},
      {"landscape, right edge down", cosG(10), sinG(10), 0, SDL_ORIENTATION_LANDSCAPE, past10},
      {"landscape flipped, right edge down", -cosG(10), -sinG(10), 0, SDL_ORIENTATION_LANDSCAPE_FLIPPED, past10},
      {"within the dead zone", -sinG(1.5f), cosG(1.5f), 0, SDL_ORIENTATION_PORTRAIT, 0},
      {"past full lock", -sinG(60), cosG(60), 0, SDL_ORIENTATION_PORTRAIT, 1},
      {"flat on a table", 0, 0, kG, SDL_ORIENTATION_LANDSCAPE, 0},
      {"falling: no gravity read", 0, 0, 0, SDL_ORIENTATION_PORTRAIT, 0},
      {"an unknown orientation reads as portrait", -sinG(15), cosG(15), 0, SDL_ORIENTATION_UNKNOWN, past15},
  };
  for (const TiltCase& c : cases) {
    const float a[3] = {c.x, c.y, c.z};
    EXPECT_NEAR(TiltSensor::steerFrom(a, c.orientation), c.steer, 1e-4f) << c.what;
  }
}

}  // namespace
}  // namespace hauler
