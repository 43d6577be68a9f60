#include "bot/Autopilot.h"

#include <algorithm>
#include <cmath>

#include "actors/DriverWalk.h"
#include "actors/PlayerController.h"
#include "platform/physics.h"
#include "platform/scene_object.h"
#include "platform/vehicle.h"
#include "platform/world.h"

namespace hauler {

namespace {

// On foot: the most the pointer axis turns him in a frame (an axis holds
// one unit), and how far off his heading the door may be for him to walk on.
constexpr float kMaxWalkTurn = 1;
constexpr float kWalkAngle = 20;

constexpr float kCruiseSpeed = 12;       // m/s on a straight
constexpr float kTurnSpeed = 5;          // m/s when the target is well off the nose
constexpr float kLineUpSpeed = 8;        // m/s while lining up with a loose trailer
constexpr float kSteerGain = 1.0f / 25;  // full lock at 25 degrees off
constexpr float kLookAheadBase = 6;      // m, plus the braking distance
constexpr float kGroundNormal = 0.8f;    // a hit facing up more than this is ground
constexpr float kReachRadius = 4;        // m: a volume this close has been driven through
constexpr float kLineUpLead = 10;        // m ahead along the loose trailer's axis
// Crash test: the charge, how long the truck stands pushing before it backs
// off, and how long it backs off.
constexpr float kChargeSpeed = 10;  // m/s
constexpr int kStandingFrames = 40;
constexpr int kBackOffFrames = 90;
constexpr float kMaxLeadSeconds = 3;
// A figure to strike further off than this is first driven toward along the
// track: it stands beside an offroad track, with hills between it and the
// truck across country.
constexpr float kStrikeReach = 45;  // m

const std::vector<std::string> kHitchAreaTags{"PC1"};
const std::vector<std::string> kLooseTags{"Pick1", "Pick"};

Vec3 flat(Vec3 v) { return {v.x, 0, v.z}; }

bool isLoose(const SceneObject& o) {
  return std::find(kLooseTags.begin(), kLooseTags.end(), o.tag()) != kLooseTags.end();
}

}  // namespace

Autopilot::Autopilot(World& world, SceneObject& truck) : world_(world), truck_(&truck) {}

const std::vector<std::string>& Autopilot::routeTags() {
  static const std::vector<std::string> tags{"CheckPoint", "OpenGate", "Finish", "F1", "Finish2", "Fin", "Finish3"};
  return tags;
}

bool Autopilot::visited(const SceneObject& o) const {
  return std::any_of(visited_.begin(), visited_.end(), [&](const Ref<SceneObject>& v) { return v.get() == &o; });
}

SceneObject* Autopilot::nearestShowing(const std::vector<std::string>& tags, bool skipVisited) const {
  const SceneObject& truck = *truck_.get();
  const Vec3 from = truck.position();
  SceneObject* best = nullptr;
  float bestDistance = 1e30f;
  for (const std::string& tag : tags)
    for (SceneObject* o : world_.liveWithTag(tag)) {
      if (!o->activeInScene() || o == &truck || o->isDescendantOf(truck)) continue;
      if (skipVisited && visited(*o)) continue;
      const float d = distance(o->position(), from);
      if (d < bestDistance) {
        bestDistance = d;
        best = o;
      }
    }
  return best;
}

// A point on the loose trailer's axis a little ahead of the truck: chasing
// it brings the truck onto the axis, facing the way the trailer faces.
Vec3 Autopilot::lineUpPoint(const SceneObject& loose) const {
  const Vec3 axis = flat(loose.forward()).normalized();
  const float along = dot(flat(truck_->position() - loose.position()), axis);
  return loose.position() + axis * (along + kLineUpLead);
}

// Gates and other volumes that stay showing would otherwise pull the truck
// back once it has passed them.
void Autopilot::markReached() {
  SceneObject* t = target_.get();
  if (!t || visited(*t)) return;
  if (flat(t->position() - truck_->position()).length() < kReachRadius) visited_.emplace_back(t);
}

Autopilot::Aim Autopilot::pickAim() {
  const bool hitching = nearestShowing(kHitchAreaTags, false) != nullptr;
  if (hitching)
    if (SceneObject* loose = nearestShowing(kLooseTags, false)) return {Move::Toward, loose, lineUpPoint(*loose)};
  if (SceneObject* next = nearestShowing(routeTags(), true)) return {Move::Toward, next, next->position()};
  if (SceneObject* loose = nearestShowing(kLooseTags, false)) return {Move::Toward, loose, lineUpPoint(*loose)};
  return {hitching ? Move::StraightOn : Move::Stop, nullptr, {}};
}

// A solid collider straight ahead within stopping distance, seen by a ray
// from above the bumper (route volumes are triggers and do not count). The
// ground rising ahead, a hill the track climbs, is no obstacle.
bool Autopilot::blockedAhead(float speed) const {
  const SceneObject& truck = *truck_.get();
  const Vec3 fwd = flat(truck.forward()).normalized();
  const auto* box = truck.get<BoxCollider>();
  const float halfLength = box ? box->size.z * 0.5f + box->center.z : 3;
  const Vec3 from = truck.position() + Vec3{0, 1.2f, 0} + fwd * (halfLength + 0.2f);
  const float reach = kLookAheadBase + speed * speed / 8;
  RayHit hit;
  return world_.raycast(from, fwd, reach, hit, false) && !hit.object->isDescendantOf(truck) &&
         hit.normal.y < kGroundNormal;
}

// A level that starts on foot: the driver turns to his truck's door with the
// pointer axis and walks there at full forward input.
bool Autopilot::walkToTruck() {
  const DriverWalk* walk = world_.findFirst<DriverWalk>();
  SceneObject* body = walk && walk->walking() ? walk->walker.get() : nullptr;
  const PlayerController* feet = body ? body->get<PlayerController>() : nullptr;
  if (!feet) return false;
  const Vec3 to = walk->door() - body->position();
  const float wanted = std::atan2(to.x, to.z) / kDegToRad;
  const float turn = std::remainder(wanted - feet->yaw(), 360.0f);
  InputState& input = world_.input();
  const float sensitivity = feet->bodyRotationSensativity > 0 ? feet->bodyRotationSensativity : 1;
  input.setAxis("Mouse X", std::clamp(turn / sensitivity, -kMaxWalkTurn, kMaxWalkTurn));
  input.setAxis("Mouse Y", 0);
  input.setAxis("Horizontal", 0);
  input.setAxis("Vertical", std::abs(turn) < kWalkAngle ? 1.0f : 0.0f);
  walking_ = true;
  return true;
}

// The pointer axis comes back to rest once he is in the cab.
void Autopilot::leaveFoot() {
  if (!walking_) return;
  walking_ = false;
  world_.input().setAxis("Mouse X", 0);
}

void Autopilot::drive() {
  if (walkToTruck()) return;
  leaveFoot();
  SceneObject* truck = truck_.get();
  Aim aim;
  if (truck && truck->activeInScene()) {
    markReached();
    aim = pickAim();
  }
  target_ = Ref<SceneObject>(aim.object);
  steer(aim);
}

void Autopilot::steer(const Aim& aim) {
  InputState& input = world_.input();
  if (aim.move == Move::Stop) {
    input.setAxis(VehicleDriveController::kSteerAxis, 0);
    input.setAxis(VehicleDriveController::kThrottleAxis, -1);
    input.release(VehicleDriveController::kHandBrakeKey);
    return;
  }
  SceneObject& truck = *truck_.get();
  float angle = 0;  // from the nose to the aim about world up, + is right
  if (aim.move == Move::Toward) {
    const Vec3 to = aim.point - truck.position();
    const Vec3 fwd = truck.forward();
    angle = std::atan2(fwd.z * to.x - fwd.x * to.z, fwd.x * to.x + fwd.z * to.z) * kRadToDeg;
  }
  const auto* controller = truck.get<VehicleDriveController>();
  const float speed = controller ? controller->forwardSpeed : 0;
  const bool lining = aim.object && isLoose(*aim.object);
  const float wanted = std::fabs(angle) > 30 ? kTurnSpeed : lining ? kLineUpSpeed : kCruiseSpeed;
  float pedal = std::clamp((wanted - speed) * 0.5f, -1.0f, 1.0f);
  const bool blocked = blockedAhead(std::max(speed, 0.0f));
  if (blocked) {
    // Brake while rolling; once stopped, hold the hand brake rather than
    // let the pedal reverse.
    pedal = speed > 0.5f ? -1 : 0;
    ++obstacleFrames_;
  }
  if (blocked && speed <= 0.5f)
    input.press(VehicleDriveController::kHandBrakeKey);
  else
    input.release(VehicleDriveController::kHandBrakeKey);
  input.setAxis(VehicleDriveController::kSteerAxis, std::clamp(angle * kSteerGain, -1.0f, 1.0f));
  input.setAxis(VehicleDriveController::kThrottleAxis, pedal);
}

// ---- Crash test ----

SceneObject* Autopilot::nearestHazard(CrashReason prey) const {
  SceneObject* best = nullptr;
  float bestDistance = 1e30f;
  for (SceneObject* o : liveHazards(world_)) {
    if (hazardOf(world_, *o) != prey) continue;
    const float d = distance(o->position(), truck_->position());
    if (d < bestDistance) {
      bestDistance = d;
      best = o;
    }
  }
  return best;
}

// Where a moving prey will be when the charging truck gets there.
Vec3 Autopilot::interceptPoint(const SceneObject& prey) {
  const Vec3 at = prey.position();
  const float dt = world_.clock().deltaTime();
  const bool known = lastPrey_.get() == &prey && dt > 0;
  const Vec3 velocity = known ? flat(at - lastPreyAt_) * (1 / dt) : Vec3{};
  lastPrey_ = Ref<SceneObject>(const_cast<SceneObject*>(&prey));
  lastPreyAt_ = at;
  const float lead = std::min(distance(flat(at), flat(truck_->position())) / kChargeSpeed, kMaxLeadSeconds);
  return at + velocity * lead;
}

void Autopilot::backOff() {
  InputState& input = world_.input();
  --backOffFrames_;
  input.release(VehicleDriveController::kHandBrakeKey);
  input.setAxis(VehicleDriveController::kSteerAxis, 0);
  input.setAxis(VehicleDriveController::kThrottleAxis, -1);
}

void Autopilot::crash(CrashReason kind) {
  if (walkToTruck()) return;
  leaveFoot();
  SceneObject* truck = truck_.get();
  SceneObject* prey = truck && truck->activeInScene() ? nearestHazard(kind) : nullptr;
  if (prey && backOffFrames_ == 0 && kind == CrashReason::Strike &&
      distance(flat(prey->position()), flat(truck->position())) > kStrikeReach) {
    drive();  // aims at the route's next stop for now
    return;
  }
  target_ = Ref<SceneObject>(prey);
  if (!prey) {
    steer({});
    return;
  }
  if (backOffFrames_ > 0) {
    backOff();
    return;
  }
  const auto* controller = truck->get<VehicleDriveController>();
  const float speed = controller ? controller->forwardSpeed : 0;
  // Standing while charging: the truck is pushing against its prey.
  standingFrames_ = std::fabs(speed) < 0.5f ? standingFrames_ + 1 : 0;
  if (standingFrames_ > kStandingFrames) {
    standingFrames_ = 0;
    backOffFrames_ = kBackOffFrames;
  }
  const Vec3 to = interceptPoint(*prey) - truck->position();
  const Vec3 fwd = truck->forward();
  const float angle = std::atan2(fwd.z * to.x - fwd.x * to.z, fwd.x * to.x + fwd.z * to.z) * kRadToDeg;
  InputState& input = world_.input();
  input.release(VehicleDriveController::kHandBrakeKey);
  input.setAxis(VehicleDriveController::kSteerAxis, std::clamp(angle * kSteerGain, -1.0f, 1.0f));
  const float wanted = std::fabs(angle) > 30 ? kTurnSpeed : kChargeSpeed;
  input.setAxis(VehicleDriveController::kThrottleAxis, std::clamp((wanted - speed) * 0.5f + 0.3f, -1.0f, 1.0f));
}

}  // namespace hauler
