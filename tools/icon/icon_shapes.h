#pragma once
// The game's icon as a few filled shapes on a 256-unit square: a rounded
// tile of sky over a road, and a truck (cab and box) on two wheels. The PNGs
// of every size are drawn from these shapes, and the scalable SVG carries
// the same ones, so all the icons agree.

#include <array>
#include <cstdint>

namespace hauler::icon {

struct Rgba {
  std::uint8_t r, g, b, a;
};

// A rounded rectangle (radius 0: square corners) or, with w == h == 2 * radius,
// a circle.
struct Shape {
  float x, y, w, h, radius;
  Rgba color;
};

inline constexpr float kUnits = 256;

inline constexpr std::array<Shape, 9> kShapes{{
    {8, 8, 240, 240, 40, {0x3b, 0x8e, 0xd0, 0xff}},    // sky tile
    {8, 176, 240, 72, 0, {0x4a, 0x4f, 0x57, 0xff}},    // road
    {8, 206, 240, 8, 0, {0xf2, 0xc9, 0x4c, 0xff}},     // road marking
    {40, 84, 120, 88, 10, {0xf5, 0xf5, 0xf0, 0xff}},   // cargo box
    {160, 108, 64, 64, 12, {0xe0, 0x4b, 0x3a, 0xff}},  // cab
    {176, 118, 36, 24, 4, {0xbf, 0xe3, 0xf7, 0xff}},   // cab window
    {32, 160, 196, 16, 4, {0x2f, 0x33, 0x38, 0xff}},   // chassis
    {60, 156, 40, 40, 20, {0x1d, 0x1f, 0x22, 0xff}},   // rear wheel
    {176, 156, 40, 40, 20, {0x1d, 0x1f, 0x22, 0xff}},  // front wheel
}};

// The sky tile's rounded corners clip the road to the tile.
inline constexpr std::size_t kClipShape = 0;

}  // namespace hauler::icon
