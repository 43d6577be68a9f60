/*
 * Works like the city overlays but with two bands and separate Park_ keys, so parking and city
 * progress stay independent.
 */
#include "menus/LevelLockParkingScript.h"

#include "menus/unlock_progress.h"

namespace hauler {

void LevelLockParkingScript::onFirstFrame() {
  unlock(settings().get("Park_Levels_no"));
  unlock1(settings().get("Park_Levels_no1"));
}

void LevelLockParkingScript::unlock(std::int32_t open) { hideOpenLocks(*this, levels, open, "levels"); }
void LevelLockParkingScript::unlock1(std::int32_t open) { hideOpenLocks(*this, levels1, open, "levels1"); }

}  // namespace hauler
