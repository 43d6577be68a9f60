// The detail texture's mipmaps, halved on the CPU: each texel of a smaller
// level is the rounded mean of the 2x2 block it covers, channel by channel,
// as the driver's own linear-filtered halving would give.

#include "engine/desktop/render/textures.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

namespace hauler::render {
namespace {

struct BlockCase {
  const char* what;
  std::array<int, 4> texels;  // top left, top right, bottom left, bottom right
  int mean;
};

constexpr BlockCase kBlocks[] = {
    {"uniform", {40, 40, 40, 40}, 40},
    {"a half rounds up", {0, 1, 2, 3}, 2},
    {"a quarter rounds down", {0, 0, 0, 1}, 0},
    {"the top of the range", {255, 255, 255, 254}, 255},
};

TEST(DetailTextureMipmaps, EachTexelIsTheRoundedMeanOfTheBlockItCovers) {
  // 4x4 texels: block b (left to right, top to bottom) holds case (b + c) % 4
  // in channel c, so a mix-up of blocks, corners or channels shows.
  constexpr int kSize = 4;
  std::vector<std::uint8_t> texels(kSize * kSize * 4);
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x)
      for (int c = 0; c < 4; ++c) {
        const int block = (y / 2) * 2 + x / 2, corner = (y % 2) * 2 + x % 2;
        texels[(y * kSize + x) * 4 + c] = static_cast<std::uint8_t>(kBlocks[(block + c) % 4].texels[corner]);
      }
  const std::vector<std::uint8_t> half = halvedTexels(texels, kSize);
  ASSERT_EQ(half.size(), 2u * 2 * 4);
  for (int block = 0; block < 4; ++block)
    for (int c = 0; c < 4; ++c)
      EXPECT_EQ(half[block * 4 + c], kBlocks[(block + c) % 4].mean)
          << "block " << block << ", channel " << c << ": " << kBlocks[(block + c) % 4].what;
}

}  // namespace
}  // namespace hauler::render
