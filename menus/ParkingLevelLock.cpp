#include "menus/ParkingLevelLock.h"

#include <array>

#include "menus/MainMenu.h"
#include "menus/unlock_progress.h"

namespace hauler {

namespace {
// Parking has no oil-tanker band, and the small-truck band logs no raise.
constexpr std::array<ProgressBand, 2> kParkingBands{{
    {0, "Park_Levels_no", "P1", ""},
    {20, "Park_Levels_no1", "P2", "P22"},
}};
}  // namespace

void ParkingLevelLock::onEnabled() {
  log().trace("P");
  // Outside the bands' open ranges nothing is written, so nothing is saved.
  if (raiseBandProgress(settings(), log(), kParkingBands, MainMenu::levelNo)) settings().save();
}

}  // namespace hauler
