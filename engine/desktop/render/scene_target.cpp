/*
 * Draws the 3D view into an off-screen framebuffer and then spreads its colour texture over the
 * window. A frame calls begin(), draws the scene, then calls finish(), which samples what was
 * drawn. GL objects are made on the first begin(), and their storage is replaced only when the
 * scaled size changes.
 */
#include "engine/desktop/render/scene_target.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "engine/desktop/render/gl.h"

namespace hauler::render {

namespace {

// Four corners from the vertex number, as a strip over the whole window.
constexpr const char* kStretchVertex = R"(
out vec2 vUv;
void main() {
  vec2 corner = vec2(float(gl_VertexID & 1), float(gl_VertexID >> 1));
  vUv = corner;
  gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);
}
)";

constexpr const char* kStretchFragment = R"(
in vec2 vUv;
uniform sampler2D uScene;
out vec4 fragColor;
void main() { fragColor = texture(uScene, vUv); }
)";

}  // namespace

SceneTarget::SceneTarget(float scale, GlslDialect dialect) : scale_(scale) {
  std::string error;
  if (!stretch_.build(dialect, kStretchVertex, kStretchFragment, error))
    std::fprintf(stderr, "hauler: stretch shader: %s\n", error.c_str());
  sceneUniform_ = stretch_.uniform("uScene");
}

SceneTarget::~SceneTarget() {
  // begin() makes all four objects together, so the framebuffer's name stands for the rest; a
  // target never begun has nothing to delete.
  if (!framebuffer_) return;
  glDeleteFramebuffers(1, &framebuffer_);
  glDeleteTextures(1, &colour_);
  glDeleteRenderbuffers(1, &depth_);
  glDeleteVertexArrays(1, &quad_);
}

void SceneTarget::begin(int width, int height) {
  // A 1280 x 720 window at 0.75 gives 960 x 540. The floor of 1 keeps the storage from having no
  // pixels when the window has no area.
  const int w = std::max(1, static_cast<int>(static_cast<float>(width) * scale_));
  const int h = std::max(1, static_cast<int>(static_cast<float>(height) * scale_));
  if (!framebuffer_) {
    glGenFramebuffers(1, &framebuffer_);
    glGenTextures(1, &colour_);
    glGenRenderbuffers(1, &depth_);
    glGenVertexArrays(1, &quad_);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
  // A new scale is noticed here too, through the size it gives. The stored size starts at 0 and w
  // is at least 1, so the first call always allocates and attaches.
  if (w != width_ || h != height_) {
    width_ = w;
    height_ = h;
    glBindTexture(GL_TEXTURE_2D, colour_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindRenderbuffer(GL_RENDERBUFFER, depth_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour_, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
  }
  glViewport(0, 0, w, h);
}

void SceneTarget::finish(int width, int height) const {
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, width, height);
  stretch_.use();
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, colour_);
  glUniform1i(sceneUniform_, 0);
  // The quad has no vertex buffers: the shader works from gl_VertexID alone, but a core profile
  // still needs a vertex array bound to draw.
  glBindVertexArray(quad_);
  glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  glBindTexture(GL_TEXTURE_2D, 0);
}

}  // namespace hauler::render
