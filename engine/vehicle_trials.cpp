/*
 * Measures a truck's driving figures by simulating it under real physics. Each measuring function
 * builds its own Trial, so no speed, position or pedal setting carries over from one figure to the
 * next. A Trial builds its scene and lets it settle in its constructor; after that the function
 * sets the pedals and steps the runtime until a speed condition or a time limit ends the run. Time
 * is counted in simulated frames, not read from a clock.
 */
#include "engine/vehicle_trials.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/bullet_physics.h"
#include "engine/runtime.h"
#include "platform/engine_components.h"
#include "platform/physics.h"
#include "platform/world.h"

namespace hauler {

namespace {

constexpr float k50Kmh = 50 / 3.6f;
// Serves both as the runtime's frame rate and as the divisor that turns counted steps into
// seconds, so the two cannot drift apart.
constexpr int kFps = 60;

// A runtime with one truck standing on a wide flat ground, settled on its
// springs.
class Trial {
 public:
  explicit Trial(const TrialTruck& rig) : rt_(options()) {
    // The builder captures rig by reference and sets truck_, so truck() and speed() are usable
    // only once load() has run it.
    rt_.scenes().addBuilder("Trial", [&](World& w) {
      SceneObject& g = w.create("Ground");
      // The box is 1 high and centred half a unit down, which puts its top face at y = 0.
      g.setPosition({0, -0.5f, 0});
      g.add<BoxCollider>([](BoxCollider& b) { b.size = {4000, 1, 4000}; });
      SceneObject& t = w.create("Truck");
      t.add<PhysicsBody>([&](PhysicsBody& b) { b.mass = rig.tuning.mass; });
      t.add<BoxCollider>([&](BoxCollider& b) {
        b.size = rig.chassisSize;
        b.center = rig.chassisCenter;
      });
      // Assigns only the VehicleTuning base part, leaving the controller's own fields as they
      // were.
      t.add<VehicleDriveController>([&](VehicleDriveController& v) { static_cast<VehicleTuning&>(v) = rig.tuning; });
      truck_ = &t;
      if (!rig.towed) return;
      const TrialTowed& towed = *rig.towed;
      // Created as a child of the truck, so localPosition is measured from the truck.
      SceneObject& trailer = w.create("Towed", &t);
      trailer.setLocalPosition(towed.localPosition);
      trailer.add<PhysicsBody>([&](PhysicsBody& b) { b.mass = towed.mass; });
      trailer.add<BoxCollider>([&](BoxCollider& b) {
        b.size = towed.size;
        b.center = towed.center;
      });
      trailer.add<VehicleDriveController>([&](VehicleDriveController& v) {
        static_cast<VehicleTuning&>(v) = towed.axles;
        v.setEnabled(false);
      });
      trailer.add<PhysicsJoint>([&](PhysicsJoint& j) {
        j.anchor = towed.kingpin;
        j.lowerDegrees = towed.lowerDegrees;
        j.upperDegrees = towed.upperDegrees;
      });
    });
    rt_.load("Trial");
    rt_.runSeconds(1);
  }

  [[nodiscard]] SceneObject& truck() { return *truck_; }
  [[nodiscard]] float speed() const { return truck_->get<VehicleDriveController>()->forwardSpeed; }
  void pedals(float throttle, float steer = 0) {
    rt_.input().setAxis(VehicleDriveController::kThrottleAxis, throttle);
    rt_.input().setAxis(VehicleDriveController::kSteerAxis, steer);
  }
  void step() { rt_.step(); }
  // Steps until the condition holds; false after the given seconds.
  template <class F>
  bool runUntil(F done, float seconds) {
    // The condition is tested before each step and once more after the last, so 60 seconds allow
    // 3600 steps and 3601 tests.
    for (int i = 0; i < static_cast<int>(seconds * kFps); ++i) {
      if (done()) return true;
      rt_.step();
    }
    return done();
  }

 private:
  static RuntimeOptions options() {
    RuntimeOptions o;
    o.framesPerSecond = kFps;
    o.registerComponents = registerEngineComponents;
    o.physics = std::make_unique<BulletPhysics>();
    return o;
  }
  Runtime rt_;
  SceneObject* truck_ = nullptr;
};

}  // namespace

float kmh(float metresPerSecond) { return metresPerSecond * 3.6f; }

float zeroTo50Seconds(const TrialTruck& rig) {
  Trial t(rig);
  t.pedals(1);
  int frames = 0;
  // The comma expression counts a frame only when the speed is still too low, so frames equals the
  // steps taken: 120 steps give 2.0 seconds. A timeout returns 0 instead of the count.
  const bool reached = t.runUntil([&] { return t.speed() >= k50Kmh || (++frames, false); }, 60);
  return reached ? static_cast<float>(frames) / kFps : 0;
}

float topSpeedKmh(const TrialTruck& rig) {
  Trial t(rig);
  t.pedals(1);
  float top = 0;
  // The condition yields false every time, so the run lasts the full minute and the result is the
  // highest speed seen, even if the truck slows later.
  t.runUntil([&] { return top = std::max(top, t.speed()), false; }, 60);
  return kmh(top);
}

// Full brake from a little over 50 km/h, measured from the moment the
// speed passes 50 km/h on the way down.
float brakeFrom50Metres(const TrialTruck& rig) {
  Trial t(rig);
  t.pedals(1);
  // The extra 0.5 m/s means braking starts near 51.8 km/h, so the brakes are already applied when
  // the measured stretch begins. Failing to get there gives 0.
  if (!t.runUntil([&] { return t.speed() >= k50Kmh + 0.5f; }, 60)) return 0;
  t.pedals(-1);
  if (!t.runUntil([&] { return t.speed() <= k50Kmh; }, 5)) return 0;
  const Vec3 from = t.truck().position();
  t.runUntil([&] { return t.speed() <= 0.05f; }, 30);
  t.pedals(0);
  // This is the straight line between the two points, not the length of the path driven.
  return distance(from, t.truck().position());
}

// Holds walking pace on full right lock and follows the outer (left) front
// wheel over more than a whole turn: its widest span is the circle's
// diameter, kerb to kerb.
float turningCircleMetres(const TrialTruck& rig) {
  Trial t(rig);
  const float walk = 2.5f;
  // Throttle is proportional to the speed error: 2.25 m/s gives 0.5, while 2.0 or less gives full
  // throttle and 3.0 or more gives -1. It must be called before each step to hold the pace.
  auto cruise = [&] { t.pedals(std::clamp((walk - t.speed()) * 2, -1.0f, 1.0f), 1); };
  // Six seconds go unrecorded so that the run-up to walking pace does not widen the trace.
  for (int i = 0; i < 6 * kFps; ++i) {
    cruise();
    t.step();
  }
  const Vec3 wheel{-rig.tuning.trackWidth / 2, 0, rig.tuning.axleZ + rig.tuning.wheelBase / 2};
  std::vector<Vec3> trace;
  // Forty seconds at 2.5 m/s cover about 100 m, which has to exceed one full turn for the widest
  // span to be a diameter.
  for (int i = 0; i < 40 * kFps; ++i) {
    cruise();
    t.step();
    const SceneObject& truck = t.truck();
    const Vec3 fwd = truck.forward(), right = truck.right();
    Vec3 p = truck.position() + right * wheel.x + fwd * wheel.z;
    // Height is dropped so that body movement on the springs adds nothing to the distances.
    p.y = 0;
    trace.push_back(p);
  }
  float widest = 0;
  // Using every fourth sample cuts the comparison from about 2.9 million pairs to about 180,000,
  // with samples some 0.17 m apart.
  for (std::size_t i = 0; i < trace.size(); i += 4)
    for (std::size_t j = i + 1; j < trace.size(); j += 4) widest = std::max(widest, distance(trace[i], trace[j]));
  return widest;
}

VehicleFigures measureVehicle(const TrialTruck& truck) {
  // The order must match the fields of VehicleFigures, since all four are plain floats.
  return {zeroTo50Seconds(truck), topSpeedKmh(truck), brakeFrom50Metres(truck), turningCircleMetres(truck)};
}

}  // namespace hauler
