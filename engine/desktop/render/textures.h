#pragma once
// The renderer's own textures: a tiling detail texture of four independent
// noise channels that the ground, roads and facades take their grain from,
// made when the first world surface is drawn.

#include <cstdint>
#include <vector>

namespace hauler::render {

// RGBA8, size x size texels, tiling seamlessly; the same bytes every run.
[[nodiscard]] std::vector<std::uint8_t> detailNoise(int size);

// The next smaller mipmap level of RGBA8 size x size texels (size even):
// each texel the rounded mean of the 2x2 block it covers.
[[nodiscard]] std::vector<std::uint8_t> halvedTexels(const std::vector<std::uint8_t>& texels, int size);

// A texture on the GPU, with mipmaps, repeating. The mipmaps are halved on
// the CPU: the driver's own mipmap generation compiles a blit pipeline,
// which on a software renderer costs more than the whole chain.
class DetailTexture {
 public:
  DetailTexture();
  DetailTexture(const DetailTexture&) = delete;
  DetailTexture& operator=(const DetailTexture&) = delete;
  ~DetailTexture();
  void bind(int unit) const;

 private:
  std::uint32_t texture_ = 0;
};

}  // namespace hauler::render
