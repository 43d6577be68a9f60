#pragma once
// The static world merged into a mesh per shader group: every live static
// MeshRenderer (roads, buildings, trees, lamps, the ground), placed in world
// space with its material's colour and surface baked into the vertices.
// Rebuilt when the set of live static meshes changes (a level is switched
// on).
//
// Each group's mesh is ordered by square chunks of the ground, with the
// small things of a chunk (trees, lamps, cars) apart from its large ones, so
// that a pass draws only the chunks its view can see, and small things only
// near the eye: Mesa's software renderer shades vertices on one thread, and
// most of a level lies behind or beside the camera.

#include <vector>

#include "engine/desktop/render/mesh.h"

namespace hauler {
class MeshRenderer;
}

namespace hauler::render {

// The mesh of one renderer in world space: its model or shape, painted,
// with its material's surface.
void appendRenderer(MeshData& out, const MeshRenderer& renderer);

// The shader variant a surface is drawn with.
enum class SurfaceGroup { Ground, Facade, Plain };
constexpr int kSurfaceGroups = 3;
[[nodiscard]] SurfaceGroup groupOf(Surface s);

// A run of one group's indices: a chunk of the ground's squares, its small
// things or its large ones.
struct BatchChunk {
  Vec3 lo, hi;
  int firstIndex = 0, indexCount = 0;
  bool small = false;
};

// The static world's meshes as built, before they go to the GPU: per group
// one mesh in world space and its chunks, in drawing order.
struct BatchMeshes {
  MeshData groups[kSurfaceGroups];
  std::vector<BatchChunk> chunks[kSurfaceGroups];
};
// Each model is built once per fit and shape, and each member's mesh is
// placed straight into its group's mesh: a city's hundreds of parked cars,
// lamps and trees share a handful of builds.
[[nodiscard]] BatchMeshes buildBatch(const std::vector<const MeshRenderer*>& members);

// A view's clip planes, for culling boxes.
struct Frustum {
  float planes[6][4];
  static Frustum of(const Mat4& viewProj);
  [[nodiscard]] bool sees(Vec3 lo, Vec3 hi) const;
};

class StaticBatch {
 public:
  // Rebuilds when `members` differs from the last set (or stands elsewhere);
  // true when it did.
  bool update(const std::vector<const MeshRenderer*>& members);
  // Draws the group's chunks that `view` sees; small things only within
  // `detailReach` metres of `eye`. Returns the draw calls made.
  int draw(SurfaceGroup g, const Frustum& view, Vec3 eye, float detailReach) const;
  [[nodiscard]] bool empty(SurfaceGroup g) const { return meshes_[static_cast<int>(g)].empty(); }
  [[nodiscard]] int triangles() const;

 private:
  std::vector<const MeshRenderer*> members_;
  // Where the members stood: a new scene may reuse the addresses of an old one.
  double placementSum_ = 0;
  GpuMesh meshes_[kSurfaceGroups];
  std::vector<BatchChunk> chunks_[kSurfaceGroups];
};

}  // namespace hauler::render
