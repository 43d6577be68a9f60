/*
 * Adds up a pointer's movement round a circle into a steering angle, and lets that angle run back
 * to zero once nothing holds it. grab() stores the centre, the radius and the first bearing;
 * move() then adds the change of bearing since the last event, so the wheel turns on from where it
 * stood and does not jump to the finger. advance() changes nothing while a pointer holds on.
 */
#include "engine/desktop/steering_wheel.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>

#include "platform/math.h"

namespace hauler {

namespace {

// Near the centre a bearing jumps with every pixel: the wheel does not turn
// from there.
constexpr float kDeadCentreShare = 0.15f;

float bearingDegrees(float dx, float dy) { return std::atan2(dy, dx) / kDegToRad; }

// A change of bearing the short way round, in (-180, 180].
float turnBetween(float from, float to) {
  // fmod leaves less than one full turn, so a single correction is enough: from 170 to -170 is
  // -340, which becomes 20, a small step across the seam of atan2.
  float d = std::fmod(to - from, 360.0f);
  if (d > 180) d -= 360;
  if (d <= -180) d += 360;
  return d;
}

}  // namespace

bool SteeringWheel::grab(PointerId pointer, const PixelRect& rect, float x, float y) {
  if (pointer_) return false;
  const float cx = (rect.x0 + rect.x1) / 2, cy = (rect.y0 + rect.y1) / 2;
  const float radius = std::min(rect.x1 - rect.x0, rect.y1 - rect.y0) / 2;
  const float dx = x - cx, dy = y - cy;
  if (dx * dx + dy * dy > radius * radius) return false;
  pointer_ = pointer;
  centreX_ = cx;
  centreY_ = cy;
  grabRadius_ = radius;
  lastPointerDegrees_ = bearingDegrees(dx, dy);
  return true;
}

void SteeringWheel::move(PointerId pointer, float x, float y) {
  if (pointer_ != pointer) return;
  const float dx = x - centreX_, dy = y - centreY_;
  // The last bearing is left alone here, so the next move outside this zone turns by the whole
  // difference. With a radius of 100 the zone reaches 15 pixels.
  if (dx * dx + dy * dy < kDeadCentreShare * kDeadCentreShare * grabRadius_ * grabRadius_) return;
  const float bearing = bearingDegrees(dx, dy);
  angle_ = std::clamp(angle_ + turnBetween(lastPointerDegrees_, bearing), -kFullTurnDegrees, kFullTurnDegrees);
  // Updated even when the angle is at its stop, so turning back takes effect at once.
  lastPointerDegrees_ = bearing;
}

void SteeringWheel::release(PointerId pointer) {
  if (pointer_ == pointer) pointer_.reset();
}

void SteeringWheel::drop() { pointer_.reset(); }

void SteeringWheel::advance(float seconds) {
  if (pointer_) return;
  const float back = kReturnDegreesPerSecond * seconds;
  // max and min end the return at exactly 0: a step of 0.05 s takes off 20 degrees, so 12 becomes
  // 0 and not -8.
  angle_ = angle_ > 0 ? std::max(0.0f, angle_ - back) : std::min(0.0f, angle_ + back);
}

void SteeringWheel::draw(ImDrawList& list, const PixelRect& rect, float scale) const {
  const ImVec2 c{(rect.x0 + rect.x1) / 2, (rect.y0 + rect.y1) / 2};
  const float r = std::min(rect.x1 - rect.x0, rect.y1 - rect.y0) / 2;
  const ImU32 rim = held() ? IM_COL32(242, 153, 26, 190) : IM_COL32(26, 26, 31, 150);
  const ImU32 face = IM_COL32(26, 26, 31, 70);
  const float thickness = std::max(4.0f, r * 0.16f);
  list.AddCircleFilled(c, r - thickness / 2, face, 48);
  list.AddCircle(c, r - thickness / 2, rim, 48, thickness);
  // Spokes to the left, right and bottom and a mark at the top, all turned
  // with the wheel.
  const float turn = angle_ * kDegToRad;
  for (float spoke : {0.0f, 90.0f, 180.0f}) {
    const float a = spoke * kDegToRad + turn;
    list.AddLine(c, {c.x + std::cos(a) * (r - thickness), c.y + std::sin(a) * (r - thickness)}, rim,
                 std::max(3.0f, 10 * scale));
  }
  const float top = -90 * kDegToRad + turn;
  list.AddCircleFilled({c.x + std::cos(top) * (r - thickness / 2), c.y + std::sin(top) * (r - thickness / 2)},
                       thickness * 0.6f, IM_COL32(255, 255, 255, 220), 16);
  list.AddCircleFilled(c, r * 0.18f, rim, 24);
}

}  // namespace hauler
