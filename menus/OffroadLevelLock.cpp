/*
 * On each enabling, hands the current level number and three bands, listed with 0, 20 and 40, to
 * raiseBandProgress(), then saves the settings.
 */
#include "menus/OffroadLevelLock.h"

#include <array>

#include "menus/MainMenu.h"
#include "menus/unlock_progress.h"

namespace hauler {

namespace {
constexpr std::array<ProgressBand, 3> kOffroadBands{{
    {0, "Off_Levels_no", "P1", "P.11"},
    {20, "Off_Levels_no1", "P2", "P22"},
    {40, "Off_Levels_no2", "P3", "P33"},
}};
}  // namespace

void OffroadLevelLock::onEnabled() {
  log().trace("P");
  raiseBandProgress(settings(), log(), kOffroadBands, MainMenu::levelNo);
  settings().save();
}

}  // namespace hauler
