#include "engine/vehicle_model.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/bullet_ray.h"

namespace hauler {

namespace {

constexpr int kFrontLeft = 0, kFrontRight = 1, kRearLeft = 2, kRearRight = 3;
// A little brake while nobody touches the pedals stands in for rolling
// resistance and engine braking, so a released truck comes to rest: N per
// wheel and kg of truck.
constexpr float kRollingResistance = 0.1f;
constexpr float kSteerReturnRate = 1.5f;                  // the wheel comes back quicker than it goes
constexpr float kStandingSpeed = 0.3f;                    // m/s: below it a truck off the pedals is in neutral
constexpr float kUpshiftAt = 0.92f, kDownshiftAt = 0.7f;  // of a gear's top speed
constexpr float kShiftSeconds = 0.15f;
constexpr float kReverseTopShare = 0.3f, kReverseForceShare = 0.7f;

}  // namespace

// Wheel rays: the nearest solid object other than the truck itself. Unlike
// Bullet's default caster it also lands on static objects that are not
// rigid bodies, and it never lands on a trigger.
class VehicleModel::Raycaster : public btVehicleRaycaster {
 public:
  Raycaster(btDiscreteDynamicsWorld& world, const btCollisionObject& self) : world_(world), self_(self) {}

  void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override {
    // Not its own chassis, nor triggers; the filter groups as Bullet's
    // closest-hit callback reads them.
    struct Filter : RayFilter {
      const btCollisionObject* self;
      bool accepts(const btCollisionObject& co) const override {
        const btBroadphaseProxy* proxy = co.getBroadphaseHandle();
        return &co != self && co.hasContactResponse() && proxy && proxy->m_collisionFilterGroup != 0 &&
               (proxy->m_collisionFilterMask & btBroadphaseProxy::DefaultFilter) != 0;
      }
    } filter;
    filter.self = &self_;
    ClosestRayHit hit;
    if (!closestRayHit(world_, from, to, filter, hit)) return nullptr;
    result.m_hitPointInWorld = from.lerp(to, hit.fraction);
    result.m_hitNormalInWorld = hit.normal.normalized();
    result.m_distFraction = hit.fraction;
    return const_cast<btCollisionObject*>(hit.object);
  }

 private:
  btDiscreteDynamicsWorld& world_;
  const btCollisionObject& self_;
};

VehicleModel::VehicleModel(btDiscreteDynamicsWorld& world, btRigidBody& chassis, const VehicleTuning& tuning)
    : world_(world), chassis_(chassis), tuning_(tuning), raycaster_(std::make_unique<Raycaster>(world, chassis)) {
  btRaycastVehicle::btVehicleTuning t;
  t.m_suspensionStiffness = tuning.suspensionStiffness;
  t.m_suspensionCompression = tuning.dampingCompression;
  t.m_suspensionDamping = tuning.dampingRelaxation;
  t.m_frictionSlip = tuning.frictionSlip;
  t.m_maxSuspensionTravelCm = tuning.suspensionRest * 100 * 1.5f;
  // Bullet caps each wheel's spring force; a heavy truck needs far more
  // than its default to stand on four wheels.
  t.m_maxSuspensionForce = tuning.mass * 40;
  vehicle_ = std::make_unique<btRaycastVehicle>(t, &chassis, raycaster_.get());
  vehicle_->setCoordinateSystem(0, 1, 2);  // right X, up Y, forward Z
  const float halfTrack = tuning.trackWidth * 0.5f, halfBase = tuning.wheelBase * 0.5f;
  const btVector3 down(0, -1, 0), axle(-1, 0, 0);  // forward = up x axle = +Z
  const struct {
    float x, z;
    bool front;
  } wheels[] = {{-halfTrack, halfBase, true},
                {halfTrack, halfBase, true},
                {-halfTrack, -halfBase, false},
                {halfTrack, -halfBase, false}};
  for (const auto& w : wheels) {
    btWheelInfo& info = vehicle_->addWheel(btVector3(w.x, tuning.connectionHeight, tuning.axleZ + w.z), down, axle,
                                           tuning.suspensionRest, tuning.wheelRadius, t, w.front);
    info.m_rollInfluence = tuning.rollInfluence;
  }
  world_.addVehicle(vehicle_.get());
}

VehicleModel::~VehicleModel() {
  if (simulated_) world_.removeVehicle(vehicle_.get());
}

bool VehicleModel::tunedAs(const VehicleTuning& tuning) const {
  return std::memcmp(&tuning_, &tuning, sizeof tuning) == 0;
}

void VehicleModel::setSimulated(bool simulated) {
  if (simulated == simulated_) return;
  simulated_ = simulated;
  if (simulated)
    world_.addVehicle(vehicle_.get());
  else
    world_.removeVehicle(vehicle_.get());
}

// Keys and buttons ask for all or nothing; the wheels turn toward it over
// steerRampSeconds and come back a little quicker, as hands on a wheel do.
// The lock narrows with speed so that a full turn at speed does not slide
// the truck or throw it on its side.
float VehicleModel::steerAngle(float asked, float speed, float dt) {
  const float ramp = std::max(tuning_.steerRampSeconds, 1e-3f);
  const bool returning = std::fabs(asked) < std::fabs(steer_) || asked * steer_ < 0;
  const float step = dt / ramp * (returning ? kSteerReturnRate : 1.0f);
  steer_ += std::clamp(asked - steer_, -step, step);
  const float pace = std::clamp(std::fabs(speed) / std::max(tuning_.maxSpeed, 1.0f), 0.0f, 1.0f);
  const float lock = tuning_.maxSteerDegrees * (1 - (1 - tuning_.steerAtTopSpeed) * pace);
  return steer_ * lock * 0.017453292f;
}

// The automatic gearbox and the engine's curve: the driven wheels get the
// first gear's force times the gear's share of it and the torque curve at
// the current revs. The gear changes up near the governed revs and down
// when the revs in the gear below would be comfortable again; a change
// takes kShiftSeconds without drive. Reverse has one gear.
float VehicleModel::engineForce(const VehicleControls& c, float speed, float dt) {
  if (c.throttle < 0)
    gear_ = -1;
  else if (c.throttle > 0 && gear_ <= 0)
    gear_ = 1;
  else if (c.throttle == 0 && std::fabs(speed) < kStandingSpeed)
    gear_ = 0;

  shiftLeft_ = std::max(0.0f, shiftLeft_ - dt);
  float top = tuning_.maxSpeed * kReverseTopShare;
  float share = kReverseForceShare;
  if (gear_ >= 1) {
    const auto topOf = [&](int g) { return tuning_.maxSpeed * kGearTopShare[g - 1]; };
    if (gear_ < kGearCount && speed > topOf(gear_) * kUpshiftAt) {
      ++gear_;
      shiftLeft_ = kShiftSeconds;
    } else if (gear_ > 1 && speed < topOf(gear_ - 1) * kDownshiftAt) {
      --gear_;
      shiftLeft_ = kShiftSeconds;
    }
    top = topOf(gear_);
    share = kGearTopShare[0] / kGearTopShare[gear_ - 1];
  }
  const float revs = gear_ == 0 ? 0 : std::fabs(speed) / top;
  rpm_ = std::max(kIdleRpm, revs * kGovernedRpm);
  if (gear_ == 0 && c.throttle != 0) rpm_ = kIdleRpm + std::fabs(c.throttle) * (kGovernedRpm - kIdleRpm);
  // Diesel torque: flat and strong low down, tailing off toward the governor.
  const float x = std::clamp(rpm_ / kGovernedRpm, 0.0f, 1.0f);
  const float torque = 0.85f + 0.15f * std::sin(x * 3.14159265f);
  const bool governed = (gear_ > 0 && speed > tuning_.maxSpeed) || (gear_ < 0 && speed < -top);
  if (gear_ == 0 || governed || shiftLeft_ > 0) return 0;
  return c.throttle * tuning_.engineForce * share * torque;
}

void VehicleModel::drive(const VehicleControls& c, bool live, float dt) {
  const float speed = forwardSpeed();
  const VehicleControls none{};
  const VehicleControls& in = live ? c : none;
  float engine = engineForce(in, speed, dt) * 0.5f;  // two driven rear wheels
  // Bullet lets a wheel's engine force override its brake; the hand brake
  // locks the rear wheels, so they get no drive while it is on.
  if (in.handBrake) engine = 0;
  // Bullet takes a wheel's brake as the most impulse it may take off the
  // wheel in one step, so the forces are given per step.
  float brake = in.brake * tuning_.brakeForce * dt;
  if (live && in.throttle == 0 && in.brake == 0) brake = tuning_.mass * kRollingResistance * dt;
  const float rearBrake = in.handBrake ? brake + tuning_.handBrakeForce * dt : brake;
  const float steer = steerAngle(in.steer, speed, dt);
  for (int w : {kFrontLeft, kFrontRight}) {
    vehicle_->setSteeringValue(steer, w);
    vehicle_->setBrake(brake, w);
    vehicle_->applyEngineForce(0, w);
  }
  for (int w : {kRearLeft, kRearRight}) {
    vehicle_->setBrake(rearBrake, w);
    vehicle_->applyEngineForce(engine, w);
  }
}

void VehicleModel::report(VehicleDriveController& controller) const {
  controller.forwardSpeed = forwardSpeed();
  controller.engineRpm = rpm_;
  controller.gear = gear_;
  controller.steerDegrees = static_cast<float>(vehicle_->getSteeringValue(kFrontLeft)) * 57.29578f;
}

float VehicleModel::forwardSpeed() const {
  const btVector3 fwd = chassis_.getWorldTransform().getBasis().getColumn(2);
  return static_cast<float>(fwd.dot(chassis_.getLinearVelocity()));
}

}  // namespace hauler
