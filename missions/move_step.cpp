/*
 * Computes one movement step from the two positions alone, keeping no state between calls.
 */
#include "missions/move_step.h"

namespace hauler {

bool stepTowards(SceneObject& self, const SceneObject& target, float step, std::int32_t arrivalRadius) {
  const Vec3 p = self.position();
  const Vec3 t = target.position();
  const Vec3 d = t - p;
  const float lengthSquared = dot(d, d);
  // Catching zero length here avoids dividing by it below. With 3 units left, a step of 5 lands on
  // the target; a step of 2 leaves 1.
  if (lengthSquared == 0 || (step >= 0 && lengthSquared <= step * step))
    self.setPosition(t);
  else
    self.setPosition(p + d / std::sqrt(lengthSquared) * step);
  self.lookAt(t);
  return distance(self.position(), t) <= static_cast<float>(arrivalRadius);
}

}  // namespace hauler
