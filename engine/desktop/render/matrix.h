#pragma once
// Column-major 4x4 matrices as OpenGL takes them, and the few transforms the
// renderer needs.

#include "platform/math.h"

namespace hauler::render {

struct Mat4 {
  float m[16] = {};
  [[nodiscard]] float& at(int row, int col) { return m[col * 4 + row]; }
  [[nodiscard]] float at(int row, int col) const { return m[col * 4 + row]; }
  [[nodiscard]] static Mat4 identity();
};

[[nodiscard]] Mat4 operator*(const Mat4& a, const Mat4& b);
[[nodiscard]] Vec3 transformPoint(const Mat4& m, Vec3 p);
[[nodiscard]] Vec3 transformDirection(const Mat4& m, Vec3 d);
[[nodiscard]] Mat4 perspective(float fovYDegrees, float aspect, float nearPlane, float farPlane);
[[nodiscard]] Mat4 orthographic(float halfWidth, float halfHeight, float nearPlane, float farPlane);
// A view from `eye` along `forward` (world is left-handed: +Z forward; the
// view looks down OpenGL's -Z).
[[nodiscard]] Mat4 lookAlong(Vec3 eye, Vec3 forward, Vec3 up);
// Rotation (rows of the object's rotation matrix), then scale per axis first,
// then translation.
[[nodiscard]] Mat4 placement(const Mat3& rotation, Vec3 scale, Vec3 position);
[[nodiscard]] Mat4 translation(Vec3 p);
[[nodiscard]] Mat4 rotationX(float degrees);
[[nodiscard]] Mat4 rotationY(float degrees);
// The inverse of a matrix with an invertible 3x3 part; the normal matrix is
// the transpose of that part's inverse.
[[nodiscard]] Mat4 inverse(const Mat4& m);
void normalMatrix(const Mat4& m, float out[9]);

}  // namespace hauler::render
