#include "engine/desktop/render/terrain_mesh.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/physics.h"
#include "platform/rendering.h"
#include "platform/scene_object.h"

namespace hauler::render {

namespace {

constexpr int kTileCells = 12;       // a tile is this many cells a side
constexpr float kTrackStep = 2;      // metres between the track's cross sections
constexpr int kTrackAcross = 5;      // vertices across the track
constexpr float kTrackLift = 0.06f;  // above the ground, against depth fighting
constexpr float kTrackPiece = 40;    // metres of track in one piece

Vertex vertexAt(Vec3 p, Vec3 n, Rgba c, Surface s) {
  return {{p.x, p.y, p.z}, {n.x, n.y, n.z}, c, {0, 0, 0, static_cast<float>(s)}};
}

// A smooth normal at sample (i, j): light varies across the hills instead of
// showing every facet.
Vec3 normalAt(const HeightGrid& g, int i, int j) {
  const float dx = (g.sample(i + 1, j) - g.sample(i - 1, j)) / (2 * g.cell);
  const float dz = (g.sample(i, j + 1) - g.sample(i, j - 1)) / (2 * g.cell);
  return Vec3{-dx, 1, -dz}.normalized();
}

// Grass a little lighter and drier up the hills.
Rgba groundColor(Color base, float height, float lowest, float range) {
  const float k = range > 0 ? std::clamp((height - lowest) / range, 0.0f, 1.0f) : 0;
  const Color c{base.r * (0.92f + 0.16f * k) + 0.05f * k, base.g * (0.95f + 0.08f * k), base.b * (0.9f + 0.05f * k), 1};
  return Rgba::of(c);
}

void appendTile(MeshData& m, const HeightGrid& g, Vec3 origin, int i0, int j0, Color base, Surface surface, float low,
                float range) {
  const int i1 = std::min(i0 + kTileCells, g.columns - 1), j1 = std::min(j0 + kTileCells, g.rows - 1);
  const int across = i1 - i0 + 1;
  for (int j = j0; j <= j1; ++j)
    for (int i = i0; i <= i1; ++i) {
      const float h = g.sample(i, j);
      const Vec3 p = origin + Vec3{static_cast<float>(i) * g.cell, h, static_cast<float>(j) * g.cell};
      m.vertices.push_back(vertexAt(p, normalAt(g, i, j), groundColor(base, h, low, range), surface));
    }
  // Split as the collider splits a cell: along (i, j + 1) to (i + 1, j).
  for (int j = 0; j < j1 - j0; ++j)
    for (int i = 0; i < i1 - i0; ++i) {
      const auto a = static_cast<std::uint32_t>(j * across + i), b = a + 1, c = a + static_cast<std::uint32_t>(across),
                 d = c + 1;
      m.indices.insert(m.indices.end(), {a, b, c, b, d, c});
    }
}

// Cross sections every kTrackStep metres along each leg of the line, each
// leg lengthened by the half width so that bends close, on the ground's
// height at every vertex.
void appendTrack(std::vector<MeshData>& out, const TerrainTrack& track, const HeightGrid& g, Vec3 origin) {
  const Rgba color = Rgba::of(track.material.color);
  const Surface surface = track.material.surface;
  const float half = track.halfWidth;
  for (std::size_t k = 0; k + 1 < track.points.size(); ++k) {
    const Vec3 a{track.points[k].x, 0, track.points[k].z}, b{track.points[k + 1].x, 0, track.points[k + 1].z};
    const float len = (b - a).length();
    if (len < 0.01f) continue;
    const Vec3 dir = (b - a) * (1 / len), side{dir.z, 0, -dir.x};
    const int steps = std::max(1, static_cast<int>(std::ceil((len + 2 * half) / kTrackStep)));
    const int perPiece = static_cast<int>(kTrackPiece / kTrackStep);
    for (int s0 = 0; s0 < steps; s0 += perPiece) {
      MeshData m;
      const int s1 = std::min(steps, s0 + perPiece);
      for (int s = s0; s <= s1; ++s) {
        const Vec3 mid = a + dir * (-half + (len + 2 * half) * static_cast<float>(s) / static_cast<float>(steps));
        for (int c = 0; c < kTrackAcross; ++c) {
          const float off = half * (2 * static_cast<float>(c) / (kTrackAcross - 1) - 1);
          Vec3 p = mid + side * off;
          float dx = 0, dz = 0;
          g.slopeAt(p.x, p.z, dx, dz);
          p.y = g.heightAt(p.x, p.z) + kTrackLift;
          m.vertices.push_back(vertexAt(origin + p, Vec3{-dx, 1, -dz}.normalized(), color, surface));
        }
      }
      for (int s = 0; s < s1 - s0; ++s)
        for (int c = 0; c + 1 < kTrackAcross; ++c) {
          // Across along `side`, then along the leg: the ground's turn.
          const auto p = static_cast<std::uint32_t>(s * kTrackAcross + c), q = p + kTrackAcross;
          m.indices.insert(m.indices.end(), {p, p + 1, q, p + 1, q + 1, q});
        }
      out.push_back(std::move(m));
    }
  }
}

}  // namespace

std::vector<MeshData> terrainMeshes(const MeshRenderer& r) {
  std::vector<MeshData> out;
  const SceneObject& o = r.object();
  const auto* field = o.get<HeightfieldCollider>();
  std::string fault;
  if (!field || field->fault(fault)) return out;
  const HeightGrid g = field->grid();
  const auto [lo, hi] = std::minmax_element(field->heights.begin(), field->heights.end());
  for (int j0 = 0; j0 < g.rows - 1; j0 += kTileCells)
    for (int i0 = 0; i0 < g.columns - 1; i0 += kTileCells) {
      out.emplace_back();
      appendTile(out.back(), g, field->center, i0, j0, r.material.color, r.material.surface, *lo, *hi - *lo);
    }
  if (const auto* track = o.get<TerrainTrack>()) appendTrack(out, *track, g, field->center);
  const Mat4 place = placement(o.rotation(), o.lossyScale(), o.position());
  for (MeshData& m : out) {
    MeshData world;
    world.append(m, place);
    m = std::move(world);
  }
  return out;
}

}  // namespace hauler::render
