/*
 * Owns a depth texture and the framebuffer that renders into it, and computes the matrices for
 * both sides of its use. sunViewProj() serves the pass between begin() and bindTexture(), and
 * lookupMatrix() of the same matrix serves the shader that reads the result.
 */
#include "engine/desktop/render/shadow_map.h"

#include <cmath>

#include "engine/desktop/render/gl.h"

namespace hauler::render {

ShadowMap::ShadowMap(int size) : size_(size) {
  glGenTextures(1, &texture_);
  glBindTexture(GL_TEXTURE_2D, texture_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glGenFramebuffers(1, &framebuffer_);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, texture_, 0);
  const GLenum none = GL_NONE;
  // With no colour attachment, OpenGL 3.3 calls the framebuffer incomplete unless drawing and
  // reading colour are off.
  glDrawBuffers(1, &none);
  glReadBuffer(GL_NONE);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glBindTexture(GL_TEXTURE_2D, 0);
}

ShadowMap::~ShadowMap() {
  glDeleteFramebuffers(1, &framebuffer_);
  glDeleteTextures(1, &texture_);
}

Mat4 ShadowMap::sunViewProj(Vec3 focus, Vec3 sunTravel, float halfExtent) {
  const Vec3 travel = sunTravel.normalized();
  // Within about 18 degrees of vertical, Y would be nearly parallel to the view and give no stable
  // sideways axis, so Z takes over.
  const Vec3 up = std::fabs(travel.y) > 0.95f ? Vec3{0, 0, 1} : Vec3{0, 1, 0};
  constexpr float kBack = 150;
  return orthographic(halfExtent, halfExtent, 1, 2 * kBack) * lookAlong(focus - travel * kBack, travel, up);
}

Mat4 ShadowMap::lookupMatrix(const Mat4& sunViewProj) {
  Mat4 bias = Mat4::identity();
  for (int i = 0; i < 3; ++i) {
    // Halving and adding a half takes -1 to 0 and 1 to 1.
    bias.at(i, i) = 0.5f;
    bias.at(i, 3) = 0.5f;
  }
  return bias * sunViewProj;
}

// Leaves its framebuffer and viewport set, so the caller must restore both afterwards.
void ShadowMap::begin() const {
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
  glViewport(0, 0, size_, size_);
  glClear(GL_DEPTH_BUFFER_BIT);
}

void ShadowMap::bindTexture(int unit) const {
  glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + unit));
  glBindTexture(GL_TEXTURE_2D, texture_);
}

}  // namespace hauler::render
