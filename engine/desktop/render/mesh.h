#pragma once
// Meshes: the vertex layout every pass shares, a builder for the parts that
// models, shapes and the static world are made of, and the mesh on the GPU.
//
// A vertex carries its colour; an alpha of 0 marks paint, which the draw's
// material colour fills in (a truck's body, a car's livery). Its surface
// (x, y, z, kind) tells the fragment shader how to detail the colour: kind
// is a Surface or one of the lamp kinds below; for a road x and y are the
// metres across and along it and z its half width.

#include <cstdint>
#include <vector>

#include "engine/desktop/render/matrix.h"
#include "platform/assets.h"
#include "platform/math.h"

namespace hauler::render {

// Vertex surface kinds past the Surface values: lights that a vehicle's
// state switches on.
constexpr float kBrakeLight = 16, kReverseLight = 17;

struct Rgba {
  std::uint8_t r = 255, g = 255, b = 255, a = 255;
  static Rgba of(Color c);
  static constexpr Rgba paint() { return {255, 255, 255, 0}; }
};

struct Vertex {
  float position[3];
  float normal[3];
  Rgba color;
  float surface[4];
};

struct MeshData {
  std::vector<Vertex> vertices;
  std::vector<std::uint32_t> indices;

  // A quad from `origin` along `u` then `v`, facing `normal`.
  void quad(Vec3 origin, Vec3 u, Vec3 v, Vec3 normal, Rgba color, float kind = 0);
  // An axis-aligned box between two corners.
  void box(Vec3 lo, Vec3 hi, Rgba color, float kind = 0);
  // A cylinder around the axis from `a` to `b`, capped, with `segments` sides.
  void cylinder(Vec3 a, Vec3 b, float radius, Rgba color, int segments = 12, float kind = 0);
  // A cone from a base circle around `base` to the tip above it.
  void cone(Vec3 base, float radius, float height, Rgba color, int segments = 10);
  // A squashed sphere (an ellipsoid of radii `r`).
  void sphere(Vec3 centre, Vec3 r, Rgba color, int segments = 10);
  // Appends another mesh through a placement; a colour with alpha > 0
  // replaces the other mesh's paint.
  void append(const MeshData& other, const Mat4& placement, Rgba paint = Rgba::paint());

  void clear() {
    vertices.clear();
    indices.clear();
  }
};

// A mesh on the GPU: one vertex array with its buffers.
class GpuMesh {
 public:
  GpuMesh() = default;
  GpuMesh(const GpuMesh&) = delete;
  GpuMesh& operator=(const GpuMesh&) = delete;
  GpuMesh(GpuMesh&& o) noexcept { *this = std::move(o); }
  GpuMesh& operator=(GpuMesh&& o) noexcept;
  ~GpuMesh() { release(); }

  void upload(const MeshData& data);
  void draw() const;
  // Draws `count` indices from `first` on.
  void drawRange(int first, int count) const;
  void release();
  [[nodiscard]] bool empty() const { return indexCount_ == 0; }
  [[nodiscard]] int triangles() const { return indexCount_ / 3; }

 private:
  std::uint32_t vao_ = 0, vbo_ = 0, ibo_ = 0;
  int indexCount_ = 0;
};

}  // namespace hauler::render
