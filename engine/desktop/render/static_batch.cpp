#include "engine/desktop/render/static_batch.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <deque>
#include <map>
#include <string>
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
  // Goes up one step at most: the object, then its parent, then null.
  for (const SceneObject* at = &o; at; at = at == &o ? o.parent() : nullptr)
    if (const auto* box = at->get<BoxCollider>()) return {true, box->size, box->center, box->isTrigger};
  return {};
}

// A member's mesh as the batch places it: the built model or shape it
// shares with others, and how this member places and dresses it.
struct Source {
  const MeshData* mesh = nullptr;
  Mat4 placement = Mat4::identity();
  Rgba paint = Rgba::paint();
  const MeshRenderer* dressedFor = nullptr;  // none for terrain, already in world space
};

// Models by name and fit, shapes by kind: built once for one batch.
class MeshLibrary {
 public:
  const MeshData& of(const MeshRenderer& r) {
    if (r.model.empty()) {
      auto [it, fresh] = shapes_.try_emplace(static_cast<int>(r.shape));
      if (fresh) it->second = shapeMesh(r.shape);
      return it->second;
    }
    const ModelFit fit = fitOf(r.object());
    char key[192];
    std::snprintf(key, sizeof key, "%s|%d%d|%a,%a,%a|%a,%a,%a", r.model.c_str(), fit.present ? 1 : 0,
                  fit.trigger ? 1 : 0, fit.size.x, fit.size.y, fit.size.z, fit.center.x, fit.center.y, fit.center.z);
    auto [it, fresh] = models_.try_emplace(key);
    if (fresh) it->second = buildModel(r.model, fit);
    return it->second;
  }

 private:
  std::map<std::string, MeshData, std::less<>> models_;
  std::map<int, MeshData> shapes_;
};

Source sourceOf(MeshLibrary& library, const MeshRenderer& r) {
  const SceneObject& o = r.object();
  return {&library.of(r), placement(o.rotation(), o.lossyScale(), o.position()), Rgba::of(r.material.color), &r};
}

// Appends the source in world space. A member's vertices take its
// material's surface where the mesh leaves it open, and a road's carry its
// lane coordinates: metres across and along the box's local X and Z, and
// the half width.
void place(MeshData& out, const Source& s) {
  const std::size_t base = out.vertices.size();
  out.append(*s.mesh, s.placement, s.paint);
  if (!s.dressedFor) return;
  const MeshRenderer& r = *s.dressedFor;
  const float kind = static_cast<float>(r.material.surface);
  const bool road = r.material.surface == Surface::Road;
  const Vec3 scale = r.object().lossyScale();
  for (std::size_t i = 0; i < s.mesh->vertices.size(); ++i) {
    Vertex& v = out.vertices[base + i];
    if (v.surface[3] == 0) v.surface[3] = kind;
    if (!road) continue;
    const Vertex& local = s.mesh->vertices[i];
    v.surface[0] = local.position[0] * scale.x;
    v.surface[1] = local.position[2] * scale.z;
    v.surface[2] = scale.x / 2;
  }
}

}  // namespace

void appendRenderer(MeshData& out, const MeshRenderer& r) {
  MeshLibrary library;
  place(out, sourceOf(library, r));
}

// A point is inside when -w <= x <= w, and likewise for y and z, so each plane is the matrix's
// last row plus or minus another row. The planes aren't normalized: only the sign of a result
// means anything, not its size as a distance.
Frustum Frustum::of(const Mat4& m) {
  Frustum f{};
  for (int i = 0; i < 3; ++i)
    for (int sign = 0; sign < 2; ++sign) {
      float* p = f.planes[i * 2 + sign];
      for (int c = 0; c < 4; ++c) p[c] = m.at(3, c) + (sign ? -m.at(i, c) : m.at(i, c));
    }
  return f;
}

// Rejects a box only when it lies wholly behind one plane, so a box near a frustum corner may pass
// though it is out of view.
bool Frustum::sees(Vec3 lo, Vec3 hi) const {
  for (const auto& p : planes) {
    // The box's corner furthest along the plane's normal.
    const float x = p[0] >= 0 ? hi.x : lo.x, y = p[1] >= 0 ? hi.y : lo.y, z = p[2] >= 0 ? hi.z : lo.z;
    if (p[0] * x + p[1] * y + p[2] * z + p[3] < 0) return false;
  }
  return true;
}

namespace {

// Where one source lands: its group, chunk and size (wide things last in a
// chunk, so that what stands on them is drawn first), and its bounds.
using PieceKey = std::tuple<int, float, int, int, bool>;
struct Piece {
  PieceKey key;
  std::size_t source;
  Vec3 lo, hi;
};

Piece pieceOf(const Source& s, std::size_t index, Surface surface) {
  Vec3 lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
  for (const Vertex& v : s.mesh->vertices) {
    const Vec3 p = transformPoint(s.placement, {v.position[0], v.position[1], v.position[2]});
    lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
    hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
  }
  const Vec3 mid = (lo + hi) * 0.5f;
  const float across = std::max(hi.x - lo.x, hi.z - lo.z);
  const bool small = across <= kSmallSize && hi.y - lo.y <= kSmallSize;
  return {{static_cast<int>(groupOf(surface)), std::round(across / 50) * 50,
           static_cast<int>(std::floor(mid.x / kChunkSize)), static_cast<int>(std::floor(mid.z / kChunkSize)), !small},
          index,
          lo,
          hi};
}

}  // namespace

BatchMeshes buildBatch(const std::vector<const MeshRenderer*>& members) {
  MeshLibrary library;
  std::deque<MeshData> terrain;  // tiles in world space; a deque keeps them in place
  std::vector<Source> sources;
  std::vector<Piece> pieces;
  for (const MeshRenderer* r : members) {
    const std::size_t first = sources.size();
    if (r->shape == MeshShape::Terrain) {
      // A terrain comes in tiles, so that its far side is culled like the rest.
      for (MeshData& tile : terrainMeshes(*r)) {
        terrain.push_back(std::move(tile));
        sources.push_back({&terrain.back()});
      }
    } else {
      sources.push_back(sourceOf(library, *r));
    }
    for (std::size_t i = first; i < sources.size(); ++i)
      if (!sources[i].mesh->vertices.empty()) pieces.push_back(pieceOf(sources[i], i, r->material.surface));
  }
  // Pieces of one key keep the members' order.
  std::stable_sort(pieces.begin(), pieces.end(), [](const Piece& a, const Piece& b) { return a.key < b.key; });

  BatchMeshes out;
  std::size_t vertices[kSurfaceGroups] = {}, indices[kSurfaceGroups] = {};
  for (const Piece& p : pieces) {
    const auto g = static_cast<std::size_t>(std::get<0>(p.key));
    vertices[g] += sources[p.source].mesh->vertices.size();
    indices[g] += sources[p.source].mesh->indices.size();
  }
  for (std::size_t g = 0; g < kSurfaceGroups; ++g) {
    out.groups[g].vertices.reserve(vertices[g]);
    out.groups[g].indices.reserve(indices[g]);
  }
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    const Piece& p = pieces[i];
    const auto g = static_cast<std::size_t>(std::get<0>(p.key));
    MeshData& mesh = out.groups[g];
    std::vector<BatchChunk>& chunks = out.chunks[g];
    if (i == 0 || pieces[i - 1].key != p.key)
      chunks.push_back({p.lo, p.hi, static_cast<int>(mesh.indices.size()), 0, !std::get<4>(p.key)});
    BatchChunk& c = chunks.back();
    c.lo = {std::min(c.lo.x, p.lo.x), std::min(c.lo.y, p.lo.y), std::min(c.lo.z, p.lo.z)};
    c.hi = {std::max(c.hi.x, p.hi.x), std::max(c.hi.y, p.hi.y), std::max(c.hi.z, p.hi.z)};
    place(mesh, sources[p.source]);
    c.indexCount = static_cast<int>(mesh.indices.size()) - c.firstIndex;
  }
  return out;
}

bool StaticBatch::update(const std::vector<const MeshRenderer*>& members) {
  double sum = 0;
  for (const MeshRenderer* r : members) {
    const Vec3 p = r->object().position();
    sum += static_cast<double>(p.x) * 1.3 + static_cast<double>(p.y) * 0.7 + static_cast<double>(p.z);
  }
  if (members == members_ && sum == placementSum_) return false;
  members_ = members;
  placementSum_ = sum;

  BatchMeshes built = buildBatch(members_);
  for (int g = 0; g < kSurfaceGroups; ++g) {
    chunks_[g] = std::move(built.chunks[g]);
    if (built.groups[g].vertices.empty())
      meshes_[g].release();
    else
      meshes_[g].upload(built.groups[g]);
  }
  return true;
}

int StaticBatch::draw(SurfaceGroup g, const Frustum& view, Vec3 eye, float detailReach) const {
  const int group = static_cast<int>(g);
  int calls = 0;
  // Neighbouring visible chunks are drawn together.
  int runFirst = 0, runCount = 0;
  for (const BatchChunk& c : chunks_[group]) {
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
