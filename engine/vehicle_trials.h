#pragma once
// Driving trials on flat ground with real physics: how quickly a truck
// reaches 50 km/h, its top speed, how far it needs to stop from 50 km/h and
// the circle its body sweeps on full lock. The vehicle table in docs/ and
// the tests of the trucks' feel are made from them.

#include <optional>

#include "platform/math.h"
#include "platform/vehicle.h"

namespace hauler {

// A towed trailer or tank as its scene authors it: where it sits behind the
// truck, its body, the free axles it rolls on (a drive controller's tuning,
// left disabled) and its kingpin.
struct TrialTowed {
  Vec3 localPosition{0, 0, -9};
  float mass = 4000;
  Vec3 size{2.5f, 1.4f, 9}, center{0, 1.6f, 0};
  VehicleTuning axles;
  Vec3 kingpin{0, 1.2f, 4.6f};
  Vec3 lowerDegrees{-12, -75, -4}, upperDegrees{12, 75, 4};
};

// A truck as its scene authors it: the drive controller's tuning and the
// chassis box of its body, and what it tows.
struct TrialTruck {
  VehicleTuning tuning;
  Vec3 chassisSize{2.2f, 1.4f, 5.5f};
  Vec3 chassisCenter{0, 1.6f, 0};
  std::optional<TrialTowed> towed;
};

struct VehicleFigures {
  float zeroTo50Seconds = 0;  // from rest, full throttle; 0 when never reached in a minute
  float topSpeedKmh = 0;      // after a minute of full throttle
  float brakeFrom50Metres = 0;
  float turningCircleMetres = 0;  // kerb to kerb: the outer front wheel's circle on full lock at walking pace
};

[[nodiscard]] float kmh(float metresPerSecond);
[[nodiscard]] VehicleFigures measureVehicle(const TrialTruck& truck);

// One trial on its own, for tests.
[[nodiscard]] float zeroTo50Seconds(const TrialTruck& truck);
[[nodiscard]] float topSpeedKmh(const TrialTruck& truck);
[[nodiscard]] float brakeFrom50Metres(const TrialTruck& truck);
[[nodiscard]] float turningCircleMetres(const TrialTruck& truck);

}  // namespace hauler
