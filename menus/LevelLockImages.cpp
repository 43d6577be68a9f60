/*
 * Reads the three city progress values, logs them, then applies each to its own overlay array.
 * This happens on the first frame only, so progress raised later does not change overlays already
 * shown.
 */
#include "menus/LevelLockImages.h"

#include <string>

#include "menus/unlock_progress.h"

namespace hauler {

void LevelLockImages::onFirstFrame() {
  const std::int32_t a = settings().get("Levels_no");
  const std::int32_t b = settings().get("Levels_no1");
  const std::int32_t c = settings().get("Levels_no2");
  for (std::int32_t v : {a, b, c}) log().trace("No: " + std::to_string(v));
  unlock(a);
  unlock1(b);
  unlock2(c);
}

void LevelLockImages::unlock(std::int32_t open) { hideOpenLocks(*this, levels, open, "levels"); }
void LevelLockImages::unlock1(std::int32_t open) { hideOpenLocks(*this, levels1, open, "levels1"); }
void LevelLockImages::unlock2(std::int32_t open) { hideOpenLocks(*this, levels2, open, "levels2"); }

}  // namespace hauler
