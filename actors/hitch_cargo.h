#pragma once
// The cargo a trailer hitched during play shows, per level: element
// level - 20 of the truck's MainItem.

#include <cstdint>

namespace hauler {

struct HitchCargo {
  std::int32_t level;
  bool city;
  bool offroad;
};

inline constexpr HitchCargo kHitchCargo[] = {
    {24, true, false}, {25, false, true}, {26, true, true}, {27, false, true}, {29, false, true},
    {33, true, true},  {35, true, true},  {38, true, true}, {39, true, false},
};

// The element of MainItem shown on the level, or -1.
[[nodiscard]] constexpr std::int32_t hitchCargoElement(bool city, std::int32_t level) {
  for (const HitchCargo& c : kHitchCargo)
    if (c.level == level && (city ? c.city : c.offroad)) return level - 20;
  return -1;
}

}  // namespace hauler
