#pragma once
// The sun's shadow map: a depth texture drawn from the sun over a square
// around what the camera looks at, read with hardware comparison (one
// nearest texel: a filtered look-up costs four on the software renderer) by
// the world's fragment shader.
//
// The static world's depth is kept in a layer of its own and drawn again
// only when the square moves on (its centre steps on a grid, so a small
// move of the camera keeps it) or the world or the sun changes; each frame
// copies that layer into the map read by the shader and adds what moves.
// Filling the static casters' depth was a fifth of a frame's pixel work.

#include <cstdint>

#include "engine/desktop/render/matrix.h"
#include "platform/math.h"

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
  // A lookup that places every point outside the map: nothing is shadowed.
  [[nodiscard]] static Mat4 unshadowedLookup();
  // Where the square's centre stands for a camera focus: on a grid of
  // `step` metres.
  [[nodiscard]] static Vec3 snappedFocus(Vec3 focus, float step);

  // True when the static layer must be drawn again for this square and sun
  // (or after invalidate()); the caller then calls beginStatics() and draws.
  [[nodiscard]] bool staticsStale(Vec3 focus, Vec3 sunTravel) const;
  void invalidate() { staticsValid_ = false; }
  // Binds the static layer's framebuffer and clears it.
  void beginStatics(Vec3 focus, Vec3 sunTravel);
  // Copies the static layer into the frame's map and binds its framebuffer
  // for the moving casters.
  void beginFrame() const;
  void bindTexture(int unit) const;
  [[nodiscard]] int size() const { return size_; }

 private:
  struct Layer {
    std::uint32_t framebuffer = 0, texture = 0;
  };
  static Layer makeLayer(int size);

  int size_;
  Layer statics_, frame_;
  bool staticsValid_ = false;
  Vec3 staticsFocus_{}, staticsSun_{};
};

}  // namespace hauler::render
