#pragma once
// Moves its object along a path of waypoint objects at a constant speed,
// facing the way it goes: traffic and walking figures. Kinematic: it sets the
// transform, so it works headless and with any physics backend.

#include <vector>

#include "platform/component.h"
#include "platform/game_clock.h"
#include "platform/ref.h"

namespace hauler {

class SceneObject;

class PathMover : public Component {
 public:
  static void describe(TypeBuilder<PathMover>& t);

  // Stops after a delay in scaled seconds (0: at once). A pause while one
  // is already pending keeps the earlier moment.
  void pause(float delaySeconds);
  // Moves on again, and drops a pending pause.
  void resume();
  [[nodiscard]] bool paused() const { return paused_; }
  [[nodiscard]] int nextWaypoint() const { return next_; }

  void onFrame() override;

  std::vector<Ref<SceneObject>> waypoints;
  float speed = 5;  // units per scaled second
  bool loop = true;
  bool faceDirection = true;

 private:
  bool paused_ = false;
  bool pausePending_ = false;
  Ticks pauseAt_ = 0;
  int next_ = 0;
};

}  // namespace hauler
