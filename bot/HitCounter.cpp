/*
 * Counts the truck's collisions, leaving out ground and its own descendants; once firstHazard is
 * set, later hazards do not replace it.
 */
#include "bot/HitCounter.h"

namespace hauler {

void HitCounter::onCollisionBegin(SceneObject& other) {
  if (other.compareTag("Ground") || other.compareTag("Ground1") || other.isDescendantOf(object())) return;
  ++hits;
  lastStruck = other.name();
  if (firstHazard == CrashReason::None) firstHazard = hazardOf(world(), other);
}

}  // namespace hauler
