#pragma once
// The surface of a grid of height samples, as physics and picture both build
// it: sample (i, j) stands at (i * cell, heights[j * columns + i], j * cell),
// and each cell is two flat triangles split along its diagonal from
// (i, j + 1) to (i + 1, j). Free of other headers so that offline tools
// place things on exactly the ground the game collides with.

#include <algorithm>
#include <cmath>

namespace hauler {

struct HeightGrid {
  const float* heights = nullptr;
  int columns = 0, rows = 0;
  float cell = 1;

  [[nodiscard]] float sample(int i, int j) const {
    return heights[static_cast<long>(std::clamp(j, 0, rows - 1)) * columns + std::clamp(i, 0, columns - 1)];
  }

  // The cell under (x, z), clamped to the grid, and the point's place in it.
  void locate(float x, float z, int& i, int& j, float& fx, float& fz) const {
    // A point that is not a number counts as the grid's first corner.
    const float gx = std::clamp(std::isnan(x) ? 0.0f : x / cell, 0.0f, static_cast<float>(columns - 1));
    const float gz = std::clamp(std::isnan(z) ? 0.0f : z / cell, 0.0f, static_cast<float>(rows - 1));
    i = std::min(static_cast<int>(gx), columns - 2);
    j = std::min(static_cast<int>(gz), rows - 2);
    fx = gx - static_cast<float>(i);
    fz = gz - static_cast<float>(j);
  }

  // The height of the surface above (x, z); beyond the grid, its edge's.
  [[nodiscard]] float heightAt(float x, float z) const {
    int i = 0, j = 0;
    float fx = 0, fz = 0;
    locate(x, z, i, j, fx, fz);
    const float h00 = sample(i, j), h10 = sample(i + 1, j), h01 = sample(i, j + 1), h11 = sample(i + 1, j + 1);
    if (fx + fz <= 1) return h00 + fx * (h10 - h00) + fz * (h01 - h00);
    return h11 + (1 - fx) * (h01 - h11) + (1 - fz) * (h10 - h11);
  }

  // The surface's slope there: height gained per metre along x and along z.
  void slopeAt(float x, float z, float& dx, float& dz) const {
    int i = 0, j = 0;
    float fx = 0, fz = 0;
    locate(x, z, i, j, fx, fz);
    const float h00 = sample(i, j), h10 = sample(i + 1, j), h01 = sample(i, j + 1), h11 = sample(i + 1, j + 1);
    if (fx + fz <= 1) {
      dx = (h10 - h00) / cell;
      dz = (h01 - h00) / cell;
    } else {
      dx = (h11 - h01) / cell;
      dz = (h11 - h10) / cell;
    }
  }
};

}  // namespace hauler
