/*
 * Builds rotation matrices from Euler angles or a viewing direction, and reads the angles back. A
 * matrix's columns are the turned X, Y and Z axes, which is why lookRotation fills them with
 * right, up and forward. toEuler relies on the factor order in fromEuler, so the two must change
 * together.
 */
#include "platform/math.h"

namespace hauler {

namespace {

Mat3 rotX(float rad) {
  const float c = std::cos(rad), s = std::sin(rad);
  Mat3 r;
  r.m[1][1] = c;
  r.m[1][2] = -s;
  r.m[2][1] = s;
  r.m[2][2] = c;
  return r;
}

Mat3 rotY(float rad) {
  const float c = std::cos(rad), s = std::sin(rad);
  Mat3 r;
  r.m[0][0] = c;
  r.m[0][2] = s;
  r.m[2][0] = -s;
  r.m[2][2] = c;
  return r;
}

Mat3 rotZ(float rad) {
  const float c = std::cos(rad), s = std::sin(rad);
  Mat3 r;
  r.m[0][0] = c;
  r.m[0][1] = -s;
  r.m[1][0] = s;
  r.m[1][1] = c;
  return r;
}

}  // namespace

// fmod keeps the sign, so -90 becomes 270; a tiny negative angle can round up to 360 itself, which
// the last line turns into 0.
float wrapDegrees(float degrees) {
  float d = std::fmod(degrees, 360.0f);
  if (d < 0) d += 360.0f;
  return d >= 360.0f ? 0.0f : d;
}

Mat3 Mat3::fromEuler(Vec3 deg) { return rotY(deg.y * kDegToRad) * rotX(deg.x * kDegToRad) * rotZ(deg.z * kDegToRad); }

Mat3 Mat3::lookRotation(Vec3 forward, Vec3 up) {
  Vec3 f = forward.normalized();
  // A zero direction gives the identity.
  if (f.length() == 0) return Mat3{};
  Vec3 r = cross(up, f);
  if (r.length() < 1e-6f) r = cross(Vec3{0, 0, 1}, f);  // looking straight up or down
  r = r.normalized();
  // Already of unit length, as f and r are perpendicular unit vectors.
  const Vec3 u = cross(f, r);
  Mat3 out;
  for (int row = 0; row < 3; ++row) {
    const float rv[3] = {r.x, r.y, r.z}, uv[3] = {u.x, u.y, u.z}, fv[3] = {f.x, f.y, f.z};
    out.m[row][0] = rv[row];
    out.m[row][1] = uv[row];
    out.m[row][2] = fv[row];
  }
  return out;
}

Vec3 Mat3::toEuler() const {
  // In the yaw * pitch * roll product this element is minus the sine of the pitch.
  const float sinPitch = -m[1][2];
  float pitch, yaw, roll;
  if (std::fabs(sinPitch) > 0.99999f) {
    // Gimbal lock: fold roll into yaw.
    pitch = std::copysign(90.0f, sinPitch);
    // Only yaw and roll combined can be told here: pitch 90, yaw 30, roll 10 comes back as 90, 20,
    // 0.
    yaw = std::atan2(-m[2][0], m[0][0]) * kRadToDeg;
    roll = 0;
  } else {
    pitch = std::asin(sinPitch) * kRadToDeg;
    // Both arguments carry the cosine of the pitch as a factor, which cancels out while it is
    // above zero.
    yaw = std::atan2(m[0][2], m[2][2]) * kRadToDeg;
    roll = std::atan2(m[1][0], m[1][1]) * kRadToDeg;
  }
  return {wrapDegrees(pitch), wrapDegrees(yaw), wrapDegrees(roll)};
}

Mat3 Mat3::transposed() const {
  Mat3 t;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) t.m[r][c] = m[c][r];
  return t;
}

Mat3 Mat3::operator*(const Mat3& o) const {
  Mat3 out;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) out.m[r][c] = m[r][0] * o.m[0][c] + m[r][1] * o.m[1][c] + m[r][2] * o.m[2][c];
  return out;
}

}  // namespace hauler
