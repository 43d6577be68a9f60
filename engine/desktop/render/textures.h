#pragma once
// The renderer's own textures, made at start-up: a tiling detail texture of
// four independent noise channels that the ground, roads and facades take
// their grain from.

#include <cstdint>
#include <vector>

namespace hauler::render {

// RGBA8, size x size texels, tiling seamlessly; the same bytes every run.
[[nodiscard]] std::vector<std::uint8_t> detailNoise(int size);

// A texture on the GPU, with mipmaps, repeating.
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
