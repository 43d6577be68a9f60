/*
 * Each frame turns speed into a distance budget and spends it along the waypoint list, snapping to
 * every waypoint it covers and stopping part-way to the next. Pausing only sets flags and a due
 * time that onFrame reads, so a delayed pause takes hold on the first frame at or past its moment.
 */
#include "platform/path_mover.h"

#include "platform/world.h"

namespace hauler {

void PathMover::describe(TypeBuilder<PathMover>& t) {
  t.field("waypoints", &PathMover::waypoints)
      .field("speed", &PathMover::speed)
      .field("loop", &PathMover::loop)
      .field("faceDirection", &PathMover::faceDirection);
}

void PathMover::pause(float delaySeconds) {
  const Ticks at = world().clock().scaledNow() + (delaySeconds > 0 ? secondsToTicks(delaySeconds) : 0);
  if (delaySeconds <= 0) {
    paused_ = true;
    pausePending_ = false;
    return;
  }
  if (!pausePending_ || at < pauseAt_) pauseAt_ = at;
  pausePending_ = true;
}

void PathMover::resume() {
  paused_ = false;
  pausePending_ = false;
}

void PathMover::onFrame() {
  if (pausePending_ && world().clock().scaledNow() >= pauseAt_) {
    pausePending_ = false;
    paused_ = true;
  }
  if (paused_ || waypoints.empty()) return;
  SceneObject& self = object();
  // The loop below runs at most waypoints.size() + 1 times, so a looping path whose waypoints
  // coincide, and so use up no budget, still ends.
  float budget = speed * world().clock().deltaTime();
  // Walk as many waypoints as this frame's distance covers.
  for (std::size_t guard = 0; guard <= waypoints.size() && budget > 0; ++guard) {
    if (next_ >= static_cast<int>(waypoints.size())) {
      if (!loop) return;
      next_ = 0;
    }
    SceneObject* target = waypoints[static_cast<std::size_t>(next_)].get();
    if (!target) {
      world().diagnostic(*this, "waypoints", "element " + std::to_string(next_) + " is not set");
      paused_ = true;
      return;
    }
    const Vec3 to = target->position() - self.position();
    const float d = to.length();
    if (faceDirection && d > 1e-4f) self.lookAt(target->position());
    if (d <= budget) {
      self.setPosition(target->position());
      budget -= d;
      ++next_;
    } else {
      // Here d exceeds a positive budget, so the divisor is never zero: budget 2 and d 8 cover a
      // quarter of the way.
      self.setPosition(self.position() + to * (budget / d));
      budget = 0;
    }
  }
}

}  // namespace hauler
