#include "engine/vehicle_model.h"

#include <cstring>

namespace hauler {

namespace {

constexpr int kFrontLeft = 0, kFrontRight = 1, kRearLeft = 2, kRearRight = 3;
// A little brake while nobody touches the pedals stands in for rolling
// resistance, so a released truck comes to rest.
constexpr float kRollingBrakeShare = 0.05f;

}  // namespace

// Wheel rays: the nearest solid object other than the truck itself. Unlike
// Bullet's default caster it also lands on static objects that are not
// rigid bodies, and it never lands on a trigger.
class VehicleModel::Raycaster : public btVehicleRaycaster {
 public:
  Raycaster(btDiscreteDynamicsWorld& world, const btCollisionObject& self) : world_(world), self_(self) {}

  void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override {
    struct Callback : btCollisionWorld::ClosestRayResultCallback {
      Callback(const btVector3& f, const btVector3& t, const btCollisionObject& s)
          : ClosestRayResultCallback(f, t), self(s) {}
      bool needsCollision(btBroadphaseProxy* proxy) const override {
        const auto* co = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        return co != &self && co->hasContactResponse() && ClosestRayResultCallback::needsCollision(proxy);
      }
      const btCollisionObject& self;
    } cb(from, to, self_);
    world_.rayTest(from, to, cb);
    if (!cb.hasHit()) return nullptr;
    result.m_hitPointInWorld = cb.m_hitPointWorld;
    result.m_hitNormalInWorld = cb.m_hitNormalWorld.normalized();
    result.m_distFraction = cb.m_closestHitFraction;
    return const_cast<btCollisionObject*>(cb.m_collisionObject);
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
  } wheels[] = {{-halfTrack, halfBase, true}, {halfTrack, halfBase, true}, {-halfTrack, -halfBase, false},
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
  if (simulated) world_.addVehicle(vehicle_.get());
  else world_.removeVehicle(vehicle_.get());
}

void VehicleModel::drive(const VehicleControls& c, bool live) {
  const float speed = forwardSpeed();
  float engine = live ? c.throttle * tuning_.engineForce * 0.5f : 0;  // two driven rear wheels
  const bool pushingOn = (engine > 0 && speed > tuning_.maxSpeed) || (engine < 0 && speed < -tuning_.maxSpeed * 0.3f);
  // Bullet lets a wheel's engine force override its brake; the hand brake
  // locks the rear wheels, so they get no drive while it is on.
  if (pushingOn || c.handBrake) engine = 0;
  float brake = c.brake * tuning_.brakeForce;
  if (live && c.throttle == 0 && c.brake == 0) brake = tuning_.brakeForce * kRollingBrakeShare;
  const float rearBrake = c.handBrake ? brake + tuning_.handBrakeForce : brake;
  const float steer = c.steer * tuning_.maxSteerDegrees * 0.017453292f;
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

float VehicleModel::forwardSpeed() const {
  const btVector3 fwd = chassis_.getWorldTransform().getBasis().getColumn(2);
  return static_cast<float>(fwd.dot(chassis_.getLinearVelocity()));
}

}  // namespace hauler
