#pragma once
// Drives a truck as a player would: only through the input axes the drive
// controller reads ("Horizontal", "Vertical", key "Space"). Each frame it
// picks where to go from what the level shows:
//   1. a showing hitching area ("PC1") with a loose trailer ("Pick1") or
//      tank ("Pick"): the loose one, approached along its own axis so that
//      the truck meets it lined up within the hitch angle;
//   2. otherwise the nearest showing route volume not yet driven through
//      (checkpoint markers, gates, finish and fuel volumes), then a loose
//      trailer or tank;
//   3. otherwise, inside a showing hitching area (hitched, leaving it),
//      straight on; with nothing at all, it stops.
// It slows for turns and brakes for anything solid ahead. It never touches
// contacts or outcomes.
//
// A level that starts on foot has it walk the driver to his truck first,
// with the on-foot axes ("Mouse X" to turn, "Vertical" to walk).
//
// Its crash test (crash()) drives into what the level punishes instead: the
// nearest obstacle, animal, walking figure or traffic car, aiming ahead of
// a moving one; after each blow, once the truck stands, it backs off and
// charges again. With nothing to strike it stands and lets the countdown run.

#include <string>
#include <vector>

#include "bot/CrashRules.h"
#include "platform/math.h"
#include "platform/ref.h"

namespace hauler {

class SceneObject;
class World;

class Autopilot {
 public:
  Autopilot(World& world, SceneObject& truck);

  // Sets the input for the coming frame.
  void drive();
  // Sets the crash test's input for the coming frame: it drives into the
  // nearest hazard of the kind given (CrashRules), or stands for Countdown.
  void crash(CrashReason prey);
  // What it heads for, or nullptr when it drives straight on or stops.
  [[nodiscard]] const SceneObject* target() const { return target_.get(); }
  // Frames spent braking for something ahead.
  [[nodiscard]] int obstacleFrames() const { return obstacleFrames_; }

  // Volumes the truck drives through, in no order: the nearest showing one wins.
  static const std::vector<std::string>& routeTags();

 private:
  enum class Move { Stop, StraightOn, Toward };
  struct Aim {
    Move move = Move::Stop;
    SceneObject* object = nullptr;
    Vec3 point;
  };
  [[nodiscard]] Aim pickAim();
  [[nodiscard]] SceneObject* nearestShowing(const std::vector<std::string>& tags, bool skipVisited) const;
  [[nodiscard]] Vec3 lineUpPoint(const SceneObject& loose) const;
  [[nodiscard]] bool visited(const SceneObject& o) const;
  void markReached();
  [[nodiscard]] bool blockedAhead(float speed) const;
  void steer(const Aim& aim);
  [[nodiscard]] SceneObject* nearestHazard(CrashReason prey) const;
  [[nodiscard]] Vec3 interceptPoint(const SceneObject& prey);
  void backOff();
  [[nodiscard]] bool walkToTruck();
  void leaveFoot();

  World& world_;
  Ref<SceneObject> truck_;
  Ref<SceneObject> target_;
  std::vector<Ref<SceneObject>> visited_;
  int obstacleFrames_ = 0;
  // Crash test: frames left backing off, frames spent standing while
  // charging, and where the prey was last frame (to lead a moving one).
  int backOffFrames_ = 0;
  int standingFrames_ = 0;
  Ref<SceneObject> lastPrey_;
  Vec3 lastPreyAt_;
  bool walking_ = false;  // it walked the driver to his truck last frame
};

}  // namespace hauler
