/*
 * Turns simple solids into triangle lists on the CPU and hands finished lists to OpenGL. The shape
 * builders add to what a MeshData already holds, offsetting their indices by the vertices already
 * there, so shapes can be stacked in one mesh. A triangle's edge cross product points against its
 * outward normal, which is front-facing through the mirrored, left-handed view. A GpuMesh owns
 * three GL objects, filled by an upload before anything is drawn; every GL call needs a current
 * context.
 */
#include "engine/desktop/render/mesh.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>

#include "engine/desktop/render/gl.h"

namespace hauler::render {

namespace {

constexpr float kTau = 6.2831853f;

// Clamps before the cast, since converting an out-of-range float to a byte is undefined. Adding
// 0.5 rounds to nearest: 0.5 gives 127.5 + 0.5 = 128.
std::uint8_t channel(float v) { return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255 + 0.5f); }

Vertex vertex(Vec3 p, Vec3 n, Rgba c, float kind) { return {{p.x, p.y, p.z}, {n.x, n.y, n.z}, c, {0, 0, 0, kind}}; }

// Two unit vectors across an axis.
void across(Vec3 axis, Vec3& u, Vec3& v) {
  // The helper must not lie along the axis, or the cross product vanishes. Y serves until the axis
  // is within about 26 degrees of it, then X takes over.
  const Vec3 helper = std::fabs(axis.y) < 0.9f ? Vec3{0, 1, 0} : Vec3{1, 0, 0};
  u = cross(helper, axis).normalized();
  // Already unit length, as axis and u are perpendicular unit vectors. The order makes u x v point
  // along the axis, which the winding in cylinder relies on.
  v = cross(axis, u);
}

}  // namespace

Rgba Rgba::of(Color c) { return {channel(c.r), channel(c.g), channel(c.b), 255}; }

void MeshData::quad(Vec3 origin, Vec3 u, Vec3 v, Vec3 normal, Rgba color, float kind) {
  const auto base = static_cast<std::uint32_t>(vertices.size());
  // The corners go round the edge, so origin and the corner opposite it form the diagonal both
  // triangles share.
  for (Vec3 p : {origin, origin + u, origin + u + v, origin + v}) vertices.push_back(vertex(p, normal, color, kind));
  // Winding follows u x v against the normal, so either hand gives a front face.
  if (dot(cross(u, v), normal) < 0)
    indices.insert(indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
  else
    indices.insert(indices.end(), {base, base + 2, base + 1, base, base + 3, base + 2});
}

// `lo` must be below `hi` on each axis. The normals are fixed per side, so swapped corners would
// leave faces lit from the inside. Each face has four vertices of its own, 24 in all, to keep the
// edges sharp.
void MeshData::box(Vec3 lo, Vec3 hi, Rgba color, float kind) {
  const Vec3 d = hi - lo;
  const Vec3 dx{d.x, 0, 0}, dy{0, d.y, 0}, dz{0, 0, d.z};
  quad(lo, dz, dy, {-1, 0, 0}, color, kind);
  quad(lo + dx, dy, dz, {1, 0, 0}, color, kind);
  quad(lo, dx, dz, {0, -1, 0}, color, kind);
  quad(lo + dy, dz, dx, {0, 1, 0}, color, kind);
  quad(lo, dy, dx, {0, 0, -1}, color, kind);
  quad(lo + dz, dx, dy, {0, 0, 1}, color, kind);
}

void MeshData::cylinder(Vec3 a, Vec3 b, float radius, Rgba color, int segments, float kind) {
  const Vec3 axis = (b - a).normalized();
  Vec3 u, v;
  across(axis, u, v);
  const auto base = static_cast<std::uint32_t>(vertices.size());
  // Runs one step past the last side, repeating the first pair of vertices, so the indices below
  // never have to wrap round.
  for (int s = 0; s <= segments; ++s) {
    const float t = kTau * static_cast<float>(s) / static_cast<float>(segments);
    const Vec3 n = u * std::cos(t) + v * std::sin(t);
    vertices.push_back(vertex(a + n * radius, n, color, kind));
    vertices.push_back(vertex(b + n * radius, n, color, kind));
  }
  for (std::uint32_t s = 0; s < static_cast<std::uint32_t>(segments); ++s) {
    const std::uint32_t i = base + s * 2;
    indices.insert(indices.end(), {i, i + 1, i + 2, i + 1, i + 3, i + 2});
  }
  // The caps get their own rim vertices because their normals run along the axis, not outwards.
  // With 12 segments that makes 26 side vertices and 2 * 14 for the caps.
  for (int end = 0; end < 2; ++end) {
    const Vec3 c = end ? b : a, n = end ? axis : -axis;
    const auto centre = static_cast<std::uint32_t>(vertices.size());
    vertices.push_back(vertex(c, n, color, kind));
    for (int s = 0; s <= segments; ++s) {
      const float t = kTau * static_cast<float>(s) / static_cast<float>(segments);
      vertices.push_back(vertex(c + (u * std::cos(t) + v * std::sin(t)) * radius, n, color, kind));
    }
    // The two caps face opposite ways, so seen along one direction their fans must run in opposite
    // orders.
    for (std::uint32_t s = 0; s < static_cast<std::uint32_t>(segments); ++s)
      if (end)
        indices.insert(indices.end(), {centre, centre + 2 + s, centre + 1 + s});
      else
        indices.insert(indices.end(), {centre, centre + 1 + s, centre + 2 + s});
  }
}

// Only the slanted side is built; the base stays open.
void MeshData::cone(Vec3 base, float radius, float height, Rgba color, int segments) {
  const auto first = static_cast<std::uint32_t>(vertices.size());
  const Vec3 tip = base + Vec3{0, height, 0};
  // Tilts the normal upwards to stand square on the side: radius 3 and height 4 give (1, 0.75),
  // normalized to (0.8, 0.6).
  const float slope = radius / height;
  for (int s = 0; s <= segments; ++s) {
    const float t = kTau * static_cast<float>(s) / static_cast<float>(segments);
    const Vec3 out{std::cos(t), 0, std::sin(t)};
    const Vec3 n = (out + Vec3{0, slope, 0}).normalized();
    vertices.push_back(vertex(base + out * radius, n, color, 0));
    vertices.push_back(vertex(tip, n, color, 0));
  }
  for (std::uint32_t s = 0; s < static_cast<std::uint32_t>(segments); ++s) {
    const std::uint32_t i = first + s * 2;
    indices.insert(indices.end(), {i, i + 2, i + 1});
  }
}

void MeshData::sphere(Vec3 c, Vec3 r, Rgba color, int segments) {
  const auto first = static_cast<std::uint32_t>(vertices.size());
  // Bands from pole to pole: 10 segments give 6 bands, so 7 rows of 11 vertices, the last in each
  // row repeating the first.
  const int rings = segments / 2 + 1;
  for (int i = 0; i <= rings; ++i) {
    // Runs from -90 degrees at the bottom pole to +90 at the top.
    const float phi = 3.14159265f * static_cast<float>(i) / static_cast<float>(rings) - 1.5707963f;
    for (int s = 0; s <= segments; ++s) {
      const float t = kTau * static_cast<float>(s) / static_cast<float>(segments);
      const Vec3 n{std::cos(phi) * std::cos(t), std::sin(phi), std::cos(phi) * std::sin(t)};
      vertices.push_back(vertex(c + Vec3{n.x * r.x, n.y * r.y, n.z * r.z}, n, color, 0));
    }
  }
  const auto ring = static_cast<std::uint32_t>(segments + 1);
  for (std::uint32_t i = 0; i < static_cast<std::uint32_t>(rings); ++i)
    for (std::uint32_t s = 0; s < static_cast<std::uint32_t>(segments); ++s) {
      const std::uint32_t a = first + i * ring + s, b = a + ring;
      indices.insert(indices.end(), {a, a + 1, b, a + 1, b + 1, b});
    }
}

// Indices keep their order, so `m` must not mirror: that would leave normals and front faces
// pointing inwards.
void MeshData::append(const MeshData& other, const Mat4& m, Rgba paint) {
  const auto base = static_cast<std::uint32_t>(vertices.size());
  float nm[9];
  normalMatrix(m, nm);
  vertices.reserve(vertices.size() + other.vertices.size());
  for (Vertex v : other.vertices) {
    const Vec3 p = transformPoint(m, {v.position[0], v.position[1], v.position[2]});
    const Vec3 n0{v.normal[0], v.normal[1], v.normal[2]};
    const Vec3 n = Vec3{nm[0] * n0.x + nm[3] * n0.y + nm[6] * n0.z, nm[1] * n0.x + nm[4] * n0.y + nm[7] * n0.z,
                        nm[2] * n0.x + nm[5] * n0.y + nm[8] * n0.z}
                       .normalized();
    v.position[0] = p.x;
    v.position[1] = p.y;
    v.position[2] = p.z;
    v.normal[0] = n.x;
    v.normal[1] = n.y;
    v.normal[2] = n.z;
    // Fills only vertices still marked as paint. With the default `paint` they stay marked, so a
    // part can be nested and coloured later.
    if (v.color.a == 0 && paint.a > 0) v.color = paint;
    vertices.push_back(v);
  }
  indices.reserve(indices.size() + other.indices.size());
  for (std::uint32_t i : other.indices) indices.push_back(base + i);
}

GpuMesh& GpuMesh::operator=(GpuMesh&& o) noexcept {
  if (this != &o) {
    // Frees this mesh's objects first, so the swaps hand `o` zeros and its destructor has nothing
    // to delete.
    release();
    std::swap(vao_, o.vao_);
    std::swap(vbo_, o.vbo_);
    std::swap(ibo_, o.ibo_);
    std::swap(indexCount_, o.indexCount_);
  }
  return *this;
}

void GpuMesh::upload(const MeshData& d) {
  // Later uploads reuse the same objects and replace their contents.
  if (!vao_) {
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glGenBuffers(1, &ibo_);
  }
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(d.vertices.size() * sizeof(Vertex)), d.vertices.data(),
               GL_STATIC_DRAW);
  // The vertex array records this binding, so it must be made while vao_ is bound; the draws
  // depend on it to find the indices.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(d.indices.size() * sizeof(std::uint32_t)),
               d.indices.data(), GL_STATIC_DRAW);
  const auto stride = static_cast<GLsizei>(sizeof(Vertex));
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, normal)));
  glEnableVertexAttribArray(2);
  // Normalized: the shader sees bytes 0 to 255 as 0 to 1.
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<void*>(offsetof(Vertex, color)));
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, surface)));
  // Unbinds so that a later index buffer binding can't change this mesh's vertex array.
  glBindVertexArray(0);
  indexCount_ = static_cast<int>(d.indices.size());
}

void GpuMesh::draw() const {
  if (indexCount_ == 0) return;
  glBindVertexArray(vao_);
  glDrawElements(GL_TRIANGLES, indexCount_, GL_UNSIGNED_INT, nullptr);
}

// `first` counts indices, not triangles or bytes: 6 starts at byte 24. The range isn't checked
// against indexCount_, so the caller must keep it inside the mesh.
void GpuMesh::drawRange(int first, int count) const {
  if (count <= 0) return;
  glBindVertexArray(vao_);
  glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_INT,
                 reinterpret_cast<void*>(static_cast<std::uintptr_t>(first) * sizeof(std::uint32_t)));
}

void GpuMesh::release() {
  if (!vao_) return;
  glDeleteBuffers(1, &vbo_);
  glDeleteBuffers(1, &ibo_);
  glDeleteVertexArrays(1, &vao_);
  // Zeroed names make a second release do nothing and let upload create new objects.
  vao_ = vbo_ = ibo_ = 0;
  indexCount_ = 0;
}

}  // namespace hauler::render
