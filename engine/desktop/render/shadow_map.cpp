/*
 * Keeps two depth layers of equal size, one for static casters and one for the frame, and builds
 * the matrices that draw and read them. When staticsStale() says so, the caller runs
 * beginStatics() and draws the static casters; beginFrame() then copies that depth and the moving
 * casters go on top. bindTexture() offers the frame's layer to the shader.
 */
#include "engine/desktop/render/shadow_map.h"

#include <cmath>
#include <initializer_list>

#include "engine/desktop/render/gl.h"

namespace hauler::render {

ShadowMap::Layer ShadowMap::makeLayer(int size) {
  Layer l;
  glGenTextures(1, &l.texture);
  glBindTexture(GL_TEXTURE_2D, l.texture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // Comparison mode is what a sampler2DShadow needs: the look-up gives 1, lit, where the point's
  // depth is no greater than the stored one.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glGenFramebuffers(1, &l.framebuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, l.framebuffer);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, l.texture, 0);
  // There is no colour attachment, so colour drawing and reading are turned off; desktop GL can
  // otherwise count the framebuffer as incomplete.
  const GLenum none = GL_NONE;
  glDrawBuffers(1, &none);
  glReadBuffer(GL_NONE);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glBindTexture(GL_TEXTURE_2D, 0);
  return l;
}

ShadowMap::ShadowMap(int size) : size_(size), statics_(makeLayer(size)), frame_(makeLayer(size)) {}

ShadowMap::~ShadowMap() {
  for (const Layer& l : {statics_, frame_}) {
    glDeleteFramebuffers(1, &l.framebuffer);
    glDeleteTextures(1, &l.texture);
  }
}

Mat4 ShadowMap::sunViewProj(Vec3 focus, Vec3 sunTravel, float halfExtent) {
  const Vec3 travel = sunTravel.normalized();
  // An up vector nearly parallel to the sun's travel would leave no sideways axis, so a steep sun
  // takes Z instead.
  const Vec3 up = std::fabs(travel.y) > 0.95f ? Vec3{0, 0, 1} : Vec3{0, 1, 0};
  constexpr float kBack = 150;
  // The eye stands 150 m up the light from the focus with planes at 1 and 300, so casters from 149
  // m before the focus to 150 m beyond it are kept.
  return orthographic(halfExtent, halfExtent, 1, 2 * kBack) * lookAlong(focus - travel * kBack, travel, up);
}

Mat4 ShadowMap::lookupMatrix(const Mat4& sunViewProj) {
  Mat4 bias = Mat4::identity();
  // Halves and shifts each axis: -1 becomes 0 and 1 becomes 1.
  for (int i = 0; i < 3; ++i) {
    bias.at(i, i) = 0.5f;
    bias.at(i, 3) = 0.5f;
  }
  return bias * sunViewProj;
}

Mat4 ShadowMap::unshadowedLookup() {
  Mat4 m = Mat4::identity();
  // Every point gets x = -1, which the world's shader takes as off the map and lights fully.
  m.at(0, 0) = 0;
  m.at(0, 3) = -1;
  return m;
}

Vec3 ShadowMap::snappedFocus(Vec3 focus, float step) {
  // With a step of 8, 13 / 8 rounds to 2 and gives 16. The step must not be 0.
  const auto snap = [step](float v) { return std::round(v / step) * step; };
  return {snap(focus.x), snap(focus.y), snap(focus.z)};
}

bool ShadowMap::staticsStale(Vec3 focus, Vec3 sunTravel) const {
  // Exact comparison works for a snapped focus, which repeats the same values until it moves to
  // another grid point.
  const auto same = [](Vec3 a, Vec3 b) { return a.x == b.x && a.y == b.y && a.z == b.z; };
  return !staticsValid_ || !same(focus, staticsFocus_) || !same(sunTravel, staticsSun_);
}

void ShadowMap::beginStatics(Vec3 focus, Vec3 sunTravel) {
  staticsValid_ = true;
  staticsFocus_ = focus;
  staticsSun_ = sunTravel;
  glBindFramebuffer(GL_FRAMEBUFFER, statics_.framebuffer);
  glViewport(0, 0, size_, size_);
  glClear(GL_DEPTH_BUFFER_BIT);
}

void ShadowMap::beginFrame() const {
  glBindFramebuffer(GL_READ_FRAMEBUFFER, statics_.framebuffer);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, frame_.framebuffer);
  // A depth blit needs matching formats and GL_NEAREST. It overwrites the whole layer, so no clear
  // is needed first.
  glBlitFramebuffer(0, 0, size_, size_, 0, 0, size_, size_, GL_DEPTH_BUFFER_BIT, GL_NEAREST);
  glBindFramebuffer(GL_FRAMEBUFFER, frame_.framebuffer);
  glViewport(0, 0, size_, size_);
}

void ShadowMap::bindTexture(int unit) const {
  glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + unit));
  glBindTexture(GL_TEXTURE_2D, frame_.texture);
}

}  // namespace hauler::render
