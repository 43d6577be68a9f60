/*
 * Enables the player, then lets a sequence disable it after four seconds of real time.
 */
#include "menus/LevelSelectionSmallTruck.h"

namespace hauler {

void LevelSelectionSmallTruck::onEnabled() {
  AnimationPlayer* animation = require(SS1, "SS1");
  if (!animation) return;
  animation->setEnabled(true);
  startSequence(SS11());
}

TimedSequence LevelSelectionSmallTruck::SS11() {
  co_await waitRealSeconds(4);
  // Resolved again because the reference may have changed during the wait.
  if (AnimationPlayer* animation = require(SS1, "SS1")) animation->setEnabled(false);
  co_await nextFrame();
}

}  // namespace hauler
