#include "engine/desktop/render/static_batch.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

#include "engine/desktop/render/models.h"
#include "engine/desktop/render/shapes.h"
#include "engine/desktop/render/terrain_mesh.h"
#include "platform/physics.h"
#include "platform/rendering.h"
#include "platform/scene_object.h"

namespace hauler::render {

namespace {

constexpr float kChunkSize = 48;  // metres
constexpr float kSmallSize = 9;   // an object no larger across is a detail

// The object's box collider, or its parent's for a part without one.
ModelFit fitOf(const SceneObject& o) {
  for (const SceneObject* at = &o; at; at = at == &o ? o.parent() : nullptr)
    if (const auto* box = at->get<BoxCollider>()) return {true, box->size, box->center, box->isTrigger};
  return {};
}

// Roads carry their lane coordinates: metres across and along the box's
// local X and Z, and the half width.
void markLanes(MeshData& m, Vec3 scale) {
  for (Vertex& v : m.vertices) {
    v.surface[0] = v.position[0] * scale.x;
    v.surface[1] = v.position[2] * scale.z;
    v.surface[2] = scale.x / 2;
  }
}

struct Piece {
  int group;
  int cx, cz;
  bool small;
  MeshData mesh;
  Vec3 lo, hi;
};

}  // namespace

void appendRenderer(MeshData& out, const MeshRenderer& r) {
  const SceneObject& o = r.object();
  MeshData part = r.model.empty() ? shapeMesh(r.shape) : buildModel(r.model, fitOf(o));
  const float kind = static_cast<float>(r.material.surface);
  for (Vertex& v : part.vertices)
    if (v.surface[3] == 0) v.surface[3] = kind;
  if (r.material.surface == Surface::Road) markLanes(part, o.lossyScale());
  out.append(part, placement(o.rotation(), o.lossyScale(), o.position()), Rgba::of(r.material.color));
}

Frustum Frustum::of(const Mat4& m) {
  Frustum f{};
  for (int i = 0; i < 3; ++i)
    for (int sign = 0; sign < 2; ++sign) {
      float* p = f.planes[i * 2 + sign];
      for (int c = 0; c < 4; ++c) p[c] = m.at(3, c) + (sign ? -m.at(i, c) : m.at(i, c));
    }
  return f;
}

bool Frustum::sees(Vec3 lo, Vec3 hi) const {
  for (const auto& p : planes) {
    // The box's corner furthest along the plane's normal.
    const float x = p[0] >= 0 ? hi.x : lo.x, y = p[1] >= 0 ? hi.y : lo.y, z = p[2] >= 0 ? hi.z : lo.z;
    if (p[0] * x + p[1] * y + p[2] * z + p[3] < 0) return false;
  }
  return true;
}

namespace {

// Each renderer's mesh with its bounds, keyed by group, chunk and size;
// wide things last in a chunk so that what stands on them is drawn first.
using PieceKey = std::tuple<int, float, int, int, bool>;
using PieceMap = std::map<PieceKey, MeshData>;
using BoundsMap = std::map<PieceKey, std::pair<Vec3, Vec3>>;

// A terrain comes in tiles, so that its far side is culled like the rest.
std::vector<MeshData> meshesOf(const MeshRenderer& r) {
  if (r.shape == MeshShape::Terrain) return terrainMeshes(r);
  std::vector<MeshData> one(1);
  appendRenderer(one[0], r);
  return one;
}

void addPiece(PieceMap& pieces, BoundsMap& bounds, const MeshData& one, Surface surface) {
  if (one.vertices.empty()) return;
  Vec3 lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
  for (const Vertex& v : one.vertices) {
    lo = {std::min(lo.x, v.position[0]), std::min(lo.y, v.position[1]), std::min(lo.z, v.position[2])};
    hi = {std::max(hi.x, v.position[0]), std::max(hi.y, v.position[1]), std::max(hi.z, v.position[2])};
  }
  const Vec3 mid = (lo + hi) * 0.5f;
  const float across = std::max(hi.x - lo.x, hi.z - lo.z);
  const bool small = across <= kSmallSize && hi.y - lo.y <= kSmallSize;
  const PieceKey key{static_cast<int>(groupOf(surface)), std::round(across / 50) * 50,
                     static_cast<int>(std::floor(mid.x / kChunkSize)), static_cast<int>(std::floor(mid.z / kChunkSize)),
                     !small};
  pieces[key].append(one, Mat4::identity());
  auto [it, fresh] = bounds.try_emplace(key, lo, hi);
  if (!fresh) {
    Vec3& l = it->second.first;
    Vec3& h = it->second.second;
    l = {std::min(l.x, lo.x), std::min(l.y, lo.y), std::min(l.z, lo.z)};
    h = {std::max(h.x, hi.x), std::max(h.y, hi.y), std::max(h.z, hi.z)};
  }
}

}  // namespace

bool StaticBatch::update(const std::vector<const MeshRenderer*>& members) {
  double sum = 0;
  for (const MeshRenderer* r : members) {
    const Vec3 p = r->object().position();
    sum += static_cast<double>(p.x) * 1.3 + static_cast<double>(p.y) * 0.7 + static_cast<double>(p.z);
  }
  if (members == members_ && sum == placementSum_) return false;
  members_ = members;
  placementSum_ = sum;

  PieceMap pieces;
  BoundsMap bounds;
  for (const MeshRenderer* r : members_)
    for (const MeshData& one : meshesOf(*r)) addPiece(pieces, bounds, one, r->material.surface);
  MeshData data[kSurfaceGroups];
  for (auto& c : chunks_) c.clear();
  for (auto& [key, mesh] : pieces) {
    const int g = std::get<0>(key);
    Chunk chunk;
    chunk.lo = bounds[key].first;
    chunk.hi = bounds[key].second;
    chunk.small = !std::get<4>(key);
    chunk.firstIndex = static_cast<int>(data[g].indices.size());
    chunk.indexCount = static_cast<int>(mesh.indices.size());
    data[g].append(mesh, Mat4::identity());
    chunks_[g].push_back(chunk);
  }
  for (int g = 0; g < kSurfaceGroups; ++g) {
    if (data[g].vertices.empty())
      meshes_[g].release();
    else
      meshes_[g].upload(data[g]);
  }
  return true;
}

int StaticBatch::draw(SurfaceGroup g, const Frustum& view, Vec3 eye, float detailReach) const {
  const int group = static_cast<int>(g);
  int calls = 0;
  // Neighbouring visible chunks are drawn together.
  int runFirst = 0, runCount = 0;
  for (const Chunk& c : chunks_[group]) {
    bool visible = view.sees(c.lo, c.hi);
    if (visible && c.small) {
      const float dx = std::max({c.lo.x - eye.x, 0.0f, eye.x - c.hi.x}),
                  dz = std::max({c.lo.z - eye.z, 0.0f, eye.z - c.hi.z});
      visible = dx * dx + dz * dz <= detailReach * detailReach;
    }
    if (visible && runCount > 0 && runFirst + runCount == c.firstIndex) {
      runCount += c.indexCount;
      continue;
    }
    if (runCount > 0) {
      meshes_[group].drawRange(runFirst, runCount);
      ++calls;
      runCount = 0;
    }
    if (visible) {
      runFirst = c.firstIndex;
      runCount = c.indexCount;
    }
  }
  if (runCount > 0) {
    meshes_[group].drawRange(runFirst, runCount);
    ++calls;
  }
  return calls;
}

int StaticBatch::triangles() const {
  int n = 0;
  for (const GpuMesh& m : meshes_) n += m.triangles();
  return n;
}

SurfaceGroup groupOf(Surface s) {
  switch (s) {
    case Surface::Grass:
    case Surface::Dirt:
    case Surface::Asphalt:
    case Surface::Road:
    case Surface::Pavement: return SurfaceGroup::Ground;
    case Surface::Facade: return SurfaceGroup::Facade;
    case Surface::Plain:
    case Surface::Glow: break;
  }
  return SurfaceGroup::Plain;
}

}  // namespace hauler::render
