// The trucks of the game's level scene, driven through the trials with real
// physics, are on every target of the vehicle table.

#include <gtest/gtest.h>

#include "tools/vehicletable/vehicle_table.h"

namespace hauler {
namespace {

TEST(VehicleTable, EveryClassOfTheLevelSceneIsOnTarget) {
  std::string error;
  const auto rows = tableRows(HAULER_CONTENT_DIR, error);
  ASSERT_FALSE(rows.empty()) << error;
  for (const MeasuredRow& m : measure(rows)) {
    const VehicleFigures& f = m.figures;
    EXPECT_TRUE(m.onTarget()) << m.row.truck << " " << m.row.rig << ": 0-50 km/h " << f.zeroTo50Seconds << " s, top "
                              << f.topSpeedKmh << " km/h, braking " << f.brakeFrom50Metres << " m, circle "
                              << f.turningCircleMetres << " m";
  }
}

}  // namespace
}  // namespace hauler
