#pragma once
// The sun's shadow map: a depth texture drawn from the sun over a square
// around what the camera looks at, read with hardware comparison (one
// nearest texel: a filtered look-up costs four on the software renderer) by
// the world's fragment shader.

#include <cstdint>

#include "engine/desktop/render/matrix.h"

namespace hauler::render {

class ShadowMap {
 public:
  explicit ShadowMap(int size);
  ShadowMap(const ShadowMap&) = delete;
  ShadowMap& operator=(const ShadowMap&) = delete;
  ~ShadowMap();

  // The sun's view and projection over a square of `halfExtent` metres
  // around `focus`, the sun shining along `sunTravel`.
  [[nodiscard]] static Mat4 sunViewProj(Vec3 focus, Vec3 sunTravel, float halfExtent);
  // The same, mapped to texture coordinates and depth in [0, 1].
  [[nodiscard]] static Mat4 lookupMatrix(const Mat4& sunViewProj);

  // Binds the map's framebuffer and clears it; the caller draws depth.
  void begin() const;
  void bindTexture(int unit) const;
  [[nodiscard]] int size() const { return size_; }

 private:
  int size_;
  std::uint32_t framebuffer_ = 0, texture_ = 0;
};

}  // namespace hauler::render
