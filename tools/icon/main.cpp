// hauler_icon: writes the game's icon as a PNG of each size asked for and as
// an SVG, for the install tree (hicolor sizes and scalable).
//   hauler_icon OUT_DIR SIZE...   ->  OUT_DIR/SIZE.png, OUT_DIR/scalable.svg

#include <stb_image_write.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tools/icon/icon_shapes.h"

namespace {

using hauler::icon::kShapes;
using hauler::icon::Shape;

// Anything outside the bounding box is rejected first; the rest is judged by its distance to the
// inner rectangle. With radius 0 that rectangle is the whole shape and the distance is 0. For a
// circle it shrinks to the centre: the rear wheel at 60, 156 with radius 20 is measured from (80,
// 176). The radius may not exceed half of either side, since std::clamp needs its low bound at or
// below its high one.
bool inside(const Shape& s, float x, float y) {
  if (x < s.x || y < s.y || x > s.x + s.w || y > s.y + s.h) return false;
  // Distance to the inner rectangle the corners are rounded around.
  const float cx = std::clamp(x, s.x + s.radius, s.x + s.w - s.radius);
  const float cy = std::clamp(y, s.y + s.radius, s.y + s.h - s.radius);
  return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= s.radius * s.radius;
}

// 4x4 samples a pixel, colours blended front over back: smooth edges at 16 px.
std::vector<unsigned char> draw(int size) {
  constexpr int kSamples = 4;
  // The cast comes first so that the product is computed as size_t and not as int. Zero bytes mean
  // fully transparent.
  std::vector<unsigned char> pixels(static_cast<std::size_t>(size) * size * 4, 0);
  // Icon units per pixel. At 16 px it is 16, so the samples of the first pixel fall at 2, 6, 10
  // and 14 units.
  const float unit = hauler::icon::kUnits / static_cast<float>(size);
  for (int py = 0; py < size; ++py)
    for (int px = 0; px < size; ++px) {
      float sum[4] = {0, 0, 0, 0};
      for (int sy = 0; sy < kSamples; ++sy)
        for (int sx = 0; sx < kSamples; ++sx) {
          const float x = (static_cast<float>(px) + (static_cast<float>(sx) + 0.5f) / kSamples) * unit;
          const float y = (static_cast<float>(py) + (static_cast<float>(sy) + 0.5f) / kSamples) * unit;
          // The clip shape is itself in kShapes, so a sample that passes this test is inside at
          // least one shape and `top` cannot stay null below.
          if (!inside(kShapes[hauler::icon::kClipShape], x, y)) continue;
          // The last shape that contains the sample wins, which makes the order of kShapes the
          // painting order, back to front.
          const Shape* top = nullptr;
          for (const Shape& s : kShapes)
            if (inside(s, x, y)) top = &s;
          sum[0] += top->color.r;
          sum[1] += top->color.g;
          sum[2] += top->color.b;
          sum[3] += 255;
        }
      unsigned char* out = &pixels[(static_cast<std::size_t>(py) * size + px) * 4];
      // The number of samples that hit the tile. Colour is averaged over these alone, so edge
      // pixels do not darken towards black, while alpha is averaged over all 16: with 8 hits it is
      // 2040 / 16 = 127.5, stored as 128.
      const float coverage = sum[3] / 255;
      for (int c = 0; c < 3; ++c)
        out[c] = coverage > 0 ? static_cast<unsigned char>(std::lround(sum[c] / coverage)) : 0;
      out[3] = static_cast<unsigned char>(std::lround(sum[3] / (kSamples * kSamples)));
    }
  return pixels;
}

// Alpha is left out. Eight bytes hold the '#', six digits and the terminating zero.
std::string hex(const hauler::icon::Rgba& c) {
  char text[8];
  std::snprintf(text, sizeof text, "#%02x%02x%02x", c.r, c.g, c.b);
  return text;
}

// %g writes whole values without decimals, 8 rather than 8.000000.
std::string num(float v) {
  char text[16];
  std::snprintf(text, sizeof text, "%g", static_cast<double>(v));
  return text;
}

// The tag is left open so that svg() can close it at once for the clip path or add a fill first.
std::string rect(const Shape& s) {
  return "<rect x=\"" + num(s.x) + "\" y=\"" + num(s.y) + "\" width=\"" + num(s.w) + "\" height=\"" + num(s.h) +
         "\" rx=\"" + num(s.radius) + "\"";
}

// Shapes are written in kShapes order, since later SVG elements paint over earlier ones, as in
// draw(). The literal 256 of the view box has to agree with kUnits.
std::string svg() {
  const Shape& clip = kShapes[hauler::icon::kClipShape];
  std::string out = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" viewBox=\"0 0 256 256\">\n";
  out += "  <clipPath id=\"tile\">" + rect(clip) + "/></clipPath>\n  <g clip-path=\"url(#tile)\">\n";
  for (const Shape& s : kShapes) out += "    " + rect(s) + " fill=\"" + hex(s.color) + "\"/>\n";
  out += "  </g>\n</svg>\n";
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: hauler_icon OUT_DIR SIZE...\n");
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  std::filesystem::create_directories(dir);
  // Sizes are handled one at a time, so a bad one ends the run with the earlier PNGs already
  // written. Bad arguments exit with 2, failed writes with 1.
  for (int i = 2; i < argc; ++i) {
    const std::string text = argv[i];
    int size = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), size);
    // The end check refuses trailing characters, such as "16px", which from_chars would otherwise
    // read as 16.
    if (ec != std::errc() || end != text.data() + text.size() || size < 8 || size > 1024) {
      std::fprintf(stderr, "hauler_icon: '%s' is not a size from 8 to 1024\n", argv[i]);
      return 2;
    }
    const std::vector<unsigned char> pixels = draw(size);
    // The file takes the argument as typed, so "064" gives 064.png.
    const std::string file = (dir / (text + ".png")).string();
    if (!stbi_write_png(file.c_str(), size, size, 4, pixels.data(), size * 4)) {
      std::fprintf(stderr, "hauler_icon: cannot write %s\n", file.c_str());
      return 1;
    }
  }
  std::ofstream file(dir / "scalable.svg");
  file << svg();
  // Flushing brings a late write error to light before the result is tested; a file that could not
  // be opened fails the same test.
  if (!file.flush()) {
    std::fprintf(stderr, "hauler_icon: cannot write %s\n", (dir / "scalable.svg").c_str());
    return 1;
  }
  return 0;
}
