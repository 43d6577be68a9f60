#pragma once
// Per-level tables of the city and offroad runs, each kept in one place.

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <span>

namespace hauler {

enum class Environment { City, Offroad };

// ---- Instruction cue played when a level opens ----

enum class CueSet { None, SmallTruck, BigTruck };

// Levels first..last play element (level - shift) mod 4 of the set.
struct CueBand {
  std::int32_t first;
  std::int32_t last;
  CueSet set;
  std::int32_t shift;
};

// City level 43 falls on the big-truck set's element 3 by the band's rule.
inline constexpr CueBand kCityCues[] = {{0, 19, CueSet::SmallTruck, 0}, {20, 59, CueSet::BigTruck, 0}};
inline constexpr CueBand kOffroadCues[] = {
    {0, 42, CueSet::SmallTruck, 0}, {43, 43, CueSet::None, 0}, {44, 59, CueSet::SmallTruck, 1}};

struct InstructionCue {
  CueSet set = CueSet::None;
  std::int32_t element = 0;
};

[[nodiscard]] constexpr InstructionCue instructionCue(Environment env, std::int32_t level) {
  const std::span<const CueBand> bands =
      env == Environment::City ? std::span<const CueBand>(kCityCues) : std::span<const CueBand>(kOffroadCues);
  for (const CueBand& b : bands)
    if (level >= b.first && level <= b.last) return {b.set, (level - b.shift) % 4};
  return {};
}

// ---- What the truck starts with when "Ok" is pressed ----

enum class StartKit { Nothing, SmallCargo, TrailerWithCargo, Tank };

inline constexpr std::int32_t kCityTrailerStart[] = {21, 22, 23, 25, 27, 28, 29, 30, 31, 32, 34, 37};
inline constexpr std::int32_t kCityTankStart[] = {41, 42, 43, 44, 46, 47, 48, 50, 51, 52, 53, 54, 55, 58};
inline constexpr std::int32_t kOffroadTrailerStart[] = {21, 22, 23, 24, 28, 30, 31, 32, 34, 37, 39};
inline constexpr std::int32_t kOffroadTankStart[] = {41, 42, 43, 44, 46, 47, 48, 50, 51, 52, 53, 54, 56, 57, 58};

[[nodiscard]] constexpr bool listed(std::span<const std::int32_t> levels, std::int32_t level) {
  return std::find(levels.begin(), levels.end(), level) != levels.end();
}

[[nodiscard]] constexpr StartKit startKit(Environment env, std::int32_t level) {
  const bool city = env == Environment::City;
  if (level >= 0 && level <= 19) return StartKit::SmallCargo;
  if (listed(city ? std::span<const std::int32_t>(kCityTrailerStart) : kOffroadTrailerStart, level))
    return StartKit::TrailerWithCargo;
  if (listed(city ? std::span<const std::int32_t>(kCityTankStart) : kOffroadTankStart, level)) return StartKit::Tank;
  return StartKit::Nothing;
}

// City levels on which "Ok" lets the animal figure out.
inline constexpr std::int32_t kCityAnimalLevels[] = {1, 4, 7};

// ---- The pump delivery: which element of C_2 each level shows ----

struct PumpStop {
  std::int32_t level;
  std::int32_t city;     // -1: none
  std::int32_t offroad;  // -1: none
};
inline constexpr PumpStop kPumpStops[] = {{42, 0, -1}, {44, 1, 0}, {48, 2, 1}, {50, 3, 2}, {52, 4, -1}, {58, 5, 3}};

[[nodiscard]] constexpr std::int32_t pumpElement(Environment env, std::int32_t level) {
  for (const PumpStop& p : kPumpStops)
    if (p.level == level) return env == Environment::City ? p.city : p.offroad;
  return -1;
}

}  // namespace hauler
