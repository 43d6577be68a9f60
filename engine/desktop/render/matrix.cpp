/*
 * Builds and combines the 4x4 matrices that carry a mesh from its own space through the world to
 * clip space. Vectors are columns on the right, so in a product the rightmost matrix acts first.
 * The builders fill a zeroed matrix element by element, and nothing is kept between calls. The
 * world is left-handed while OpenGL's view looks down -Z: the view matrix makes that change, and
 * both projections expect points already turned that way.
 */
#include "engine/desktop/render/matrix.h"

#include <cmath>

namespace hauler::render {

Mat4 Mat4::identity() {
  Mat4 r;
  // A new Mat4 is all zeros, so only the diagonal needs setting. Builders that don't start from
  // here must set at(3, 3) themselves where w has to stay 1.
  for (int i = 0; i < 4; ++i) r.at(i, i) = 1;
  return r;
}

// Applies b first, then a: translation(p) * rotationY(90) turns about the origin and then moves,
// while the other order would swing the moved object around the origin.
Mat4 operator*(const Mat4& a, const Mat4& b) {
  Mat4 r;
  for (int row = 0; row < 4; ++row)
    for (int col = 0; col < 4; ++col) {
      float s = 0;
      for (int k = 0; k < 4; ++k) s += a.at(row, k) * b.at(k, col);
      r.at(row, col) = s;
    }
  return r;
}

// Takes w as 1 and never reads the bottom row, so it suits placements and views; a perspective
// matrix would also need the divide by w.
Vec3 transformPoint(const Mat4& m, Vec3 p) {
  return {m.at(0, 0) * p.x + m.at(0, 1) * p.y + m.at(0, 2) * p.z + m.at(0, 3),
          m.at(1, 0) * p.x + m.at(1, 1) * p.y + m.at(1, 2) * p.z + m.at(1, 3),
          m.at(2, 0) * p.x + m.at(2, 1) * p.y + m.at(2, 2) * p.z + m.at(2, 3)};
}

// Leaves out the fourth column, since moving an object doesn't change a direction. Under uneven
// scale a surface normal needs normalMatrix instead.
Vec3 transformDirection(const Mat4& m, Vec3 d) {
  return {m.at(0, 0) * d.x + m.at(0, 1) * d.y + m.at(0, 2) * d.z,
          m.at(1, 0) * d.x + m.at(1, 1) * d.y + m.at(1, 2) * d.z,
          m.at(2, 0) * d.x + m.at(2, 1) * d.y + m.at(2, 2) * d.z};
}

// The planes are distances ahead of the eye, positive and different. With near 1 and far 3 the z
// row is -2z - 3: z = -1 gives -1 with w 1, and z = -3 gives 3 with w 3, so depth runs from -1 to
// 1 after the divide.
Mat4 perspective(float fovYDegrees, float aspect, float nearPlane, float farPlane) {
  const float f = 1 / std::tan(fovYDegrees * kDegToRad / 2);
  Mat4 p;
  p.at(0, 0) = f / aspect;
  p.at(1, 1) = f;
  p.at(2, 2) = (farPlane + nearPlane) / (nearPlane - farPlane);
  p.at(2, 3) = 2 * farPlane * nearPlane / (nearPlane - farPlane);
  // Puts -z into w, so the divide shrinks things by their distance ahead.
  p.at(3, 2) = -1;
  return p;
}

// Here w stays 1 and size doesn't change with distance. With near 1 and far 3, z becomes -z - 2,
// taking -1 to -1 and -3 to 1.
Mat4 orthographic(float halfWidth, float halfHeight, float nearPlane, float farPlane) {
  Mat4 p;
  p.at(0, 0) = 1 / halfWidth;
  p.at(1, 1) = 1 / halfHeight;
  p.at(2, 2) = -2 / (farPlane - nearPlane);
  p.at(2, 3) = -(farPlane + nearPlane) / (farPlane - nearPlane);
  p.at(3, 3) = 1;
  return p;
}

// `up` need not be perpendicular to `forward`, since the true up is rebuilt from the other two
// axes. It must not be parallel to it, or the cross product is zero and gives no right axis.
Mat4 lookAlong(Vec3 eye, Vec3 forward, Vec3 up) {
  const Vec3 f = forward.normalized();
  // Left-handed: right = up x forward.
  const Vec3 r = cross(up, f).normalized();
  const Vec3 u = cross(f, r);
  Mat4 v;
  // Negating forward puts what lies ahead at negative z. It also makes the view a mirror, so
  // triangles wound against their normals come out counter-clockwise on screen.
  const Vec3 rows[3] = {r, u, -f};
  for (int i = 0; i < 3; ++i) {
    v.at(i, 0) = rows[i].x;
    v.at(i, 1) = rows[i].y;
    v.at(i, 2) = rows[i].z;
    // Brings the eye to the origin: from an eye at z = 5 looking along +Z, a point at z = 7 lands
    // at -7 + 5 = -2.
    v.at(i, 3) = -dot(rows[i], eye);
  }
  v.at(3, 3) = 1;
  return v;
}

// Scale multiplies whole columns of the rotation, so it acts along the object's own axes before
// the turn.
Mat4 placement(const Mat3& r, Vec3 s, Vec3 p) {
  Mat4 m;
  const float scale[3] = {s.x, s.y, s.z};
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 3; ++col) m.at(row, col) = r.m[row][col] * scale[col];
  m.at(0, 3) = p.x;
  m.at(1, 3) = p.y;
  m.at(2, 3) = p.z;
  m.at(3, 3) = 1;
  return m;
}

Mat4 translation(Vec3 p) {
  Mat4 m = Mat4::identity();
  m.at(0, 3) = p.x;
  m.at(1, 3) = p.y;
  m.at(2, 3) = p.z;
  return m;
}

// A positive angle turns +Y towards +Z: at 90 degrees (0, 1, 0) becomes (0, 0, 1).
Mat4 rotationX(float degrees) {
  const float c = std::cos(degrees * kDegToRad), s = std::sin(degrees * kDegToRad);
  Mat4 m = Mat4::identity();
  m.at(1, 1) = c;
  m.at(1, 2) = -s;
  m.at(2, 1) = s;
  m.at(2, 2) = c;
  return m;
}

// A positive angle turns +Z towards +X, and so +X towards -Z.
Mat4 rotationY(float degrees) {
  const float c = std::cos(degrees * kDegToRad), s = std::sin(degrees * kDegToRad);
  Mat4 m = Mat4::identity();
  m.at(0, 0) = c;
  m.at(0, 2) = s;
  m.at(2, 0) = -s;
  m.at(2, 2) = c;
  return m;
}

// Works out the cofactors, stored already transposed, and divides them by the determinant. The
// same formulas serve row-major and column-major storage, because transposing a matrix transposes
// its inverse.
Mat4 inverse(const Mat4& m) {
  const float* a = m.m;
  float inv[16];
  inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] +
           a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
  inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14] -
           a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
  inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] +
           a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
  inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13] -
            a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
  inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14] -
           a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
  inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] +
           a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
  inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] -
           a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
  inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] +
            a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
  inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] + a[13] * a[2] * a[7] -
           a[13] * a[3] * a[6];
  inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] -
           a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
  inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] +
            a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
  inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] -
            a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
  inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] - a[9] * a[2] * a[7] +
           a[9] * a[3] * a[6];
  inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] + a[8] * a[2] * a[7] -
           a[8] * a[3] * a[6];
  inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] - a[8] * a[1] * a[7] +
            a[8] * a[3] * a[5];
  inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] + a[8] * a[1] * a[6] -
            a[8] * a[2] * a[5];
  const float det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
  Mat4 r;
  // A matrix too flat to invert gives all zeros rather than infinities. The limit is absolute, so
  // size counts too: an even scale of 0.001 has determinant 1e-9 and passes, while 0.00005 gives
  // about 1e-13 and returns zeros.
  if (std::fabs(det) < 1e-12f) return r;
  for (int i = 0; i < 16; ++i) r.m[i] = inv[i] / det;
  return r;
}

// Keeps normals perpendicular under uneven scale: a scale of (2, 1, 1) gives the diagonal (1, 2,
// 2), which tips a slanted normal away from the stretched axis. No division is made, so a
// flattened matrix causes no infinities.
void normalMatrix(const Mat4& m, float out[9]) {
  // Inverse transpose of the upper 3x3 by cofactors (the determinant's scale
  // does not matter: the shader normalizes).
  const float a = m.at(0, 0), b = m.at(0, 1), c = m.at(0, 2);
  const float d = m.at(1, 0), e = m.at(1, 1), f = m.at(1, 2);
  const float g = m.at(2, 0), h = m.at(2, 1), i = m.at(2, 2);
  const float cof[3][3] = {{e * i - f * h, f * g - d * i, d * h - e * g},
                           {c * h - b * i, a * i - c * g, b * g - a * h},
                           {b * f - c * e, c * d - a * f, a * e - b * d}};
  // Column-major: element (row, col) at col * 3 + row; the inverse transpose
  // is the cofactor matrix itself.
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 3; ++col) out[col * 3 + row] = cof[row][col];
}

}  // namespace hauler::render
