/*
 * Passes the level chosen in the menu and the city bands to raiseBandProgress, then saves at once.
 */
#include "menus/LevelLock.h"

#include <array>

#include "menus/MainMenu.h"
#include "menus/unlock_progress.h"

namespace hauler {

namespace {
// LevelLockImages reads these same Levels_no keys, so rename them in both places.
constexpr std::array<ProgressBand, 3> kCityBands{{
    {0, "Levels_no", "P1", "P.11"},
    {20, "Levels_no1", "P2", "P22"},
    {40, "Levels_no2", "P3", "P33"},
}};
}  // namespace

void LevelLock::onEnabled() {
  log().trace("P");
  raiseBandProgress(settings(), log(), kCityBands, MainMenu::levelNo);
  settings().save();
}

}  // namespace hauler
