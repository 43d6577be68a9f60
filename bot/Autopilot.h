#pragma once
// Drives a truck as a player would: only through the input axes the drive
// controller reads ("Horizontal", "Vertical", key "Space"). Each frame it
// heads for the nearest route volume that is showing (checkpoints, gates,
// finish volumes, a loose trailer or tank), slows for turns and brakes for
// anything solid ahead. It never touches contacts or outcomes.

#include <string>
#include <vector>

#include "platform/ref.h"

namespace hauler {

class SceneObject;
class World;

class Autopilot {
 public:
  Autopilot(World& world, SceneObject& truck);

  // Sets the input for the coming frame.
  void drive();
  [[nodiscard]] const SceneObject* target() const { return target_.get(); }
  // Frames spent braking for something ahead.
  [[nodiscard]] int obstacleFrames() const { return obstacleFrames_; }

  // Tags the autopilot heads for, in no order: the nearest showing one wins.
  static const std::vector<std::string>& routeTags();

 private:
  SceneObject* pickTarget() const;
  [[nodiscard]] bool blockedAhead(float speed) const;

  World& world_;
  Ref<SceneObject> truck_;
  Ref<SceneObject> target_;
  int obstacleFrames_ = 0;
};

}  // namespace hauler
