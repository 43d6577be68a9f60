#pragma once
// Small vector and rotation maths for the scene graph. Y is up, +Z forward,
// +X right; rotations are Euler angles in degrees applied as
// yaw(Y) * pitch(X) * roll(Z) to column vectors.

#include <cmath>

namespace hauler {

struct Vec3 {
  float x = 0, y = 0, z = 0;

  constexpr Vec3() = default;
  constexpr Vec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

  constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
  constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
  constexpr Vec3 operator-() const { return {-x, -y, -z}; }
  constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
  constexpr Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
  constexpr Vec3& operator+=(Vec3 o) {
    x += o.x;
    y += o.y;
    z += o.z;
    return *this;
  }
  constexpr Vec3& operator-=(Vec3 o) {
    x -= o.x;
    y -= o.y;
    z -= o.z;
    return *this;
  }
  constexpr bool operator==(const Vec3&) const = default;

  [[nodiscard]] float length() const { return std::sqrt(x * x + y * y + z * z); }
  [[nodiscard]] Vec3 normalized() const {
    const float n = length();
    return n > 1e-12f ? *this / n : Vec3{};
  }
};

[[nodiscard]] constexpr float dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
[[nodiscard]] constexpr Vec3 cross(Vec3 a, Vec3 b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
[[nodiscard]] constexpr Vec3 scale(Vec3 a, Vec3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
[[nodiscard]] inline float distance(Vec3 a, Vec3 b) { return (a - b).length(); }

struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  constexpr bool operator==(const Color&) const = default;
};

// A rotation as a 3x3 matrix, m[row][col], acting on column vectors.
struct Mat3 {
  float m[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};

  [[nodiscard]] static Mat3 fromEuler(Vec3 degrees);
  [[nodiscard]] static Mat3 lookRotation(Vec3 forward, Vec3 up);
  // Euler angles in degrees, each in [0, 360).
  [[nodiscard]] Vec3 toEuler() const;
  [[nodiscard]] Mat3 transposed() const;
  [[nodiscard]] Vec3 column(int c) const { return {m[0][c], m[1][c], m[2][c]}; }

  Vec3 operator*(Vec3 v) const {
    return {m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z, m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z,
            m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z};
  }
  Mat3 operator*(const Mat3& o) const;
};

inline constexpr float kDegToRad = 0.017453292f;
inline constexpr float kRadToDeg = 57.29578f;

// Wraps an angle in degrees into [0, 360).
[[nodiscard]] float wrapDegrees(float degrees);

}  // namespace hauler
