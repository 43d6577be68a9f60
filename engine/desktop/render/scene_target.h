#pragma once
// The 3D view drawn at a fraction of the window's size and stretched onto
// it, the UI then drawn sharp on top: on Mesa's software renderer every
// pixel's shading is CPU work, and three quarters of the width and height
// is little more than half the pixels.
//
// The stretch is a window-sized quad whose fragment shader only reads the
// view's texture: Mesa's software renderer draws it for somewhat less than
// a scaled framebuffer blit costs it, and the same holds in WebGL.

#include <cstdint>

#include "engine/desktop/render/shader.h"

namespace hauler::render {

class SceneTarget {
 public:
  // Builds the stretch's shader in the context's dialect.
  SceneTarget(float scale, GlslDialect dialect);
  // The fraction of the window drawn; the target is sized again at the next begin().
  void setScale(float scale) { scale_ = scale; }
  SceneTarget(const SceneTarget&) = delete;
  SceneTarget& operator=(const SceneTarget&) = delete;
  ~SceneTarget();

  // Binds the target, sized for a window of width x height, and sets the
  // viewport to it.
  void begin(int width, int height);
  // Stretches what was drawn onto the window's framebuffer and binds it
  // (depth test, blending and culling are expected off).
  void finish(int width, int height) const;

 private:
  float scale_;
  int width_ = 0, height_ = 0;
  std::uint32_t framebuffer_ = 0, colour_ = 0, depth_ = 0, quad_ = 0;
  ShaderProgram stretch_;
  int sceneUniform_ = -1;
};

}  // namespace hauler::render
