// hauler_vehicle_table [CONTENT_DIR]: drives every truck class of the game's
// level scene through the trials and prints docs/vehicle_table.md (Markdown,
// each figure with its target range in brackets, ✗ where it misses). The
// exit status is 0 only when every figure is on target.

#include <iostream>

#include "tools/vehicletable/vehicle_table.h"

#ifndef HAULER_CONTENT_DIR
#define HAULER_CONTENT_DIR "content"
#endif

namespace {

const char* const kPreface = R"(# Vehicle table

Each truck class of the level scene "GamePlay" (the first truck of the class,
with the tuning its scene authors) driven on flat ground with real physics at
60 steps a second, alone and with the trailer or tank it hitches (its own
body on a kingpin, on free axles near its rear). Each figure has its target range in brackets; ✗ marks a
miss. Made by

    cmake --build build --target hauler_vehicle_table
    build/tools/vehicletable/hauler_vehicle_table > docs/vehicle_table.md

(exit status 1 when a figure misses).

- 0–50 km/h: full throttle from rest, through the automatic gearbox.
- Top speed: after a minute of full throttle (the governor holds it).
- Braking: full brake, from the moment 50 km/h is passed on the way down.
- Turning circle, kerb to kerb: the outer front wheel's circle on full lock
  at walking pace (2.5 m/s).

)";

}  // namespace

int main(int argc, char** argv) {
  if (argc > 2) {
    std::cerr << "usage: hauler_vehicle_table [CONTENT_DIR]\n";
    return 2;
  }
  std::string error;
  const auto rows = hauler::tableRows(argc == 2 ? argv[1] : HAULER_CONTENT_DIR, error);
  if (rows.empty()) {
    std::cerr << "hauler_vehicle_table: " << error << "\n";
    return 1;
  }
  const auto measured = hauler::measure(rows);
  std::cout << kPreface;
  hauler::printTable(measured, std::cout);
  for (const auto& m : measured)
    if (!m.onTarget()) return 1;
  return 0;
}
