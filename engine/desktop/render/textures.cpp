#include "engine/desktop/render/textures.h"

#include <algorithm>

#include "engine/desktop/render/gl.h"

namespace hauler::render {

namespace {

constexpr int kDetailSize = 256;

// A hash of a lattice point to [0, 1), wrapped so that the noise tiles.
float lattice(int x, int y, int period, std::uint32_t seed) {
  x = ((x % period) + period) % period;
  y = ((y % period) + period) % period;
  std::uint32_t h =
      static_cast<std::uint32_t>(x) * 374761393u + static_cast<std::uint32_t>(y) * 668265263u + seed * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return static_cast<float>((h ^ (h >> 16)) & 0xffffu) / 65536.0f;
}

float smooth(float t) { return t * t * (3 - 2 * t); }

// Every lattice value of one octave, cells x cells, looked up instead of
// hashed four times per texel.
std::vector<float> latticeTile(int cells, std::uint32_t seed) {
  std::vector<float> tile(static_cast<std::size_t>(cells) * cells);
  for (int y = 0; y < cells; ++y)
    for (int x = 0; x < cells; ++x) tile[static_cast<std::size_t>(y) * cells + x] = lattice(x, y, cells, seed);
  return tile;
}

// Value noise of a few octaves, each a whole number of cells across the
// tile, for every texel of a size x size tile into channel `channel`.
void fractalChannel(std::vector<std::uint8_t>& texels, int size, int channel, int cells, int octaves) {
  const auto seed = static_cast<std::uint32_t>(channel + 1);
  std::vector<std::vector<float>> tiles;
  for (int o = 0; o < octaves; ++o) tiles.push_back(latticeTile(cells << o, seed + o));
  for (int py = 0; py < size; ++py)
    for (int px = 0; px < size; ++px) {
      const float u = static_cast<float>(px) / static_cast<float>(size),
                  v = static_cast<float>(py) / static_cast<float>(size);
      float sum = 0, weight = 0, amplitude = 1;
      for (int o = 0, n = cells; o < octaves; ++o, n *= 2, amplitude *= 0.5f) {
        const float x = u * static_cast<float>(n), y = v * static_cast<float>(n);
        // Never negative: truncation is the floor, without a call to floor().
        const int x0 = static_cast<int>(x), y0 = static_cast<int>(y);
        const int x1 = x0 + 1 == n ? 0 : x0 + 1, y1 = y0 + 1 == n ? 0 : y0 + 1;
        const float fx = smooth(x - static_cast<float>(x0)), fy = smooth(y - static_cast<float>(y0));
        const std::vector<float>& t = tiles[static_cast<std::size_t>(o)];
        const auto at = [&t, n](int i, int j) { return t[static_cast<std::size_t>(j) * n + i]; };
        const float a = at(x0, y0), b = at(x1, y0), c = at(x0, y1), d = at(x1, y1);
        sum += amplitude * ((a + (b - a) * fx) * (1 - fy) + (c + (d - c) * fx) * fy);
        weight += amplitude;
      }
      // Spread the middle-heavy sum back over the range.
      const float spread = std::clamp((sum / weight - 0.5f) * 1.8f + 0.5f, 0.0f, 1.0f);
      texels[(static_cast<std::size_t>(py) * size + px) * 4 + channel] = static_cast<std::uint8_t>(spread * 255);
    }
}

}  // namespace

std::vector<std::uint8_t> detailNoise(int size) {
  std::vector<std::uint8_t> texels(static_cast<std::size_t>(size) * size * 4);
  // Fine grain, mottled patches, larger patches, and a per-texel random for
  // lit windows.
  const struct { int cells, octaves; } channels[4] = {{32, 3}, {4, 3}, {8, 2}, {size, 1}};
  for (int c = 0; c < 4; ++c) fractalChannel(texels, size, c, channels[c].cells, channels[c].octaves);
  return texels;
}

std::vector<std::uint8_t> halvedTexels(const std::vector<std::uint8_t>& texels, int size) {
  const int half = size / 2;
  const auto at = [&](int x, int y, int c) { return int{texels[(static_cast<std::size_t>(y) * size + x) * 4 + c]}; };
  std::vector<std::uint8_t> out(static_cast<std::size_t>(half) * half * 4);
  for (int y = 0; y < half; ++y)
    for (int x = 0; x < half; ++x)
      for (int c = 0; c < 4; ++c) {
        const int sum =
            at(2 * x, 2 * y, c) + at(2 * x + 1, 2 * y, c) + at(2 * x, 2 * y + 1, c) + at(2 * x + 1, 2 * y + 1, c);
        out[(static_cast<std::size_t>(y) * half + x) * 4 + c] = static_cast<std::uint8_t>((sum + 2) / 4);
      }
  return out;
}

DetailTexture::DetailTexture() {
  glGenTextures(1, &texture_);
  glBindTexture(GL_TEXTURE_2D, texture_);
  std::vector<std::uint8_t> texels = detailNoise(kDetailSize);
  for (int level = 0, size = kDetailSize;; ++level, size /= 2) {
    glTexImage2D(GL_TEXTURE_2D, level, GL_RGBA8, size, size, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    if (size == 1) break;
    texels = halvedTexels(texels, size);
  }
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  glBindTexture(GL_TEXTURE_2D, 0);
}

DetailTexture::~DetailTexture() { glDeleteTextures(1, &texture_); }

// Leaves `unit` active, so later texture calls act on that unit.
void DetailTexture::bind(int unit) const {
  glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + unit));
  glBindTexture(GL_TEXTURE_2D, texture_);
}

}  // namespace hauler::render
