#pragma once
// The vehicle table: each truck class of the game's own level scene driven
// through the trials of engine/vehicle_trials.h, against the figures the
// game aims at (real trucks made a little livelier).

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/vehicle_trials.h"

namespace hauler {

struct FigureRange {
  float low, high;
  [[nodiscard]] bool holds(float v) const { return v >= low && v <= high; }
};

struct VehicleTarget {
  FigureRange zeroTo50Seconds, topSpeedKmh, brakeFrom50Metres, turningCircleMetres;
};

struct TableRow {
  std::string truck;  // "Small truck", ...
  std::string rig;    // "alone", "with trailer", ...
  TrialTruck setup;   // what the trials drive
  VehicleTarget target;
};

// The rows for the trucks of the level scene "GamePlay" in the build list
// of contentDir; empty with the reason in error when the scene cannot be read.
[[nodiscard]] std::vector<TableRow> tableRows(const std::filesystem::path& contentDir, std::string& error);

struct MeasuredRow {
  TableRow row;
  VehicleFigures figures;
  [[nodiscard]] bool onTarget() const;
};

[[nodiscard]] std::vector<MeasuredRow> measure(const std::vector<TableRow>& rows);
// A Markdown table with every figure and its target range.
void printTable(const std::vector<MeasuredRow>& rows, std::ostream& out);

}  // namespace hauler
