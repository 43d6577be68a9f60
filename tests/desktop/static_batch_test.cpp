// The static world's batch holds exactly what its members draw one by one:
// models shared between members built once still fit each member's own
// collider, every triangle lands in one chunk whose bounds hold it, and
// roads and painted models come out dressed.

#include "engine/desktop/render/static_batch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/bullet_physics.h"
#include "engine/runtime.h"
#include "platform/engine_components.h"
#include "platform/physics.h"
#include "platform/rendering.h"

namespace hauler {
namespace {

// A static member: where it stands, what it shows, its box (if any).
struct Member {
  const char* model;
  MeshShape shape;
  Surface surface;
  Vec3 position, euler, scale;
  Vec3 box;  // zero: no collider
  Color color;
};

const Member kMembers[] = {
    // Two cars of one size share a build; the third's box is longer.
    {"car", MeshShape::Box, Surface::Plain, {3, 0, 4}, {0, 0, 0}, {1, 1, 1}, {1.8f, 1.5f, 4.2f}, {0.8f, 0.1f, 0.1f, 1}},
    {"car",
     MeshShape::Box,
     Surface::Plain,
     {-60, 0, 30},
     {0, 90, 0},
     {1, 1, 1},
     {1.8f, 1.5f, 4.2f},
     {0.1f, 0.2f, 0.8f, 1}},
    {"car",
     MeshShape::Box,
     Surface::Plain,
     {12, 0, -5},
     {0, 30, 0},
     {1, 1, 1},
     {1.8f, 1.5f, 6.0f},
     {0.2f, 0.7f, 0.2f, 1}},
    {"tree", MeshShape::Box, Surface::Plain, {20, 0, 20}, {0, 0, 0}, {1, 1, 1}, {}, {1, 1, 1, 1}},
    {"tree", MeshShape::Box, Surface::Plain, {130, 0, 20}, {0, 45, 0}, {1.5f, 1.5f, 1.5f}, {}, {1, 1, 1, 1}},
    {"", MeshShape::Box, Surface::Road, {0, -0.05f, 50}, {0, 20, 0}, {8, 0.1f, 120}, {}, {0.3f, 0.3f, 0.3f, 1}},
    {"", MeshShape::Box, Surface::Facade, {40, 10, 60}, {0, 0, 0}, {20, 20, 14}, {}, {0.7f, 0.6f, 0.5f, 1}},
    {"", MeshShape::Plane, Surface::Grass, {0, -0.1f, 0}, {0, 0, 0}, {400, 1, 400}, {}, {0.3f, 0.6f, 0.2f, 1}},
};

using Triangle = std::array<render::Vertex, 3>;

// Byte order: the batch places each vertex exactly as the member alone does.
bool before(const Triangle& a, const Triangle& b) { return std::memcmp(a.data(), b.data(), sizeof(Triangle)) < 0; }
bool same(const Triangle& a, const Triangle& b) { return std::memcmp(a.data(), b.data(), sizeof(Triangle)) == 0; }

std::vector<Triangle> trianglesOf(const render::MeshData& m, int first, int count) {
  std::vector<Triangle> out;
  for (int k = first; k < first + count; k += 3)
    out.push_back({m.vertices[m.indices[k]], m.vertices[m.indices[k + 1]], m.vertices[m.indices[k + 2]]});
  return out;
}

TEST(StaticBatch, HoldsEachMembersOwnMeshInAChunkThatBoundsIt) {
  RuntimeOptions o;
  o.registerComponents = registerEngineComponents;
  o.physics = std::make_unique<BulletPhysics>();
  Runtime rt(std::move(o));
  std::vector<const MeshRenderer*> members;
  rt.scenes().addBuilder("Street", [&](World& w) {
    for (const Member& m : kMembers) {
      SceneObject& g = w.create(m.model[0] ? m.model : "Block");
      g.setPosition(m.position);
      g.setLocalEuler(m.euler);
      g.setLocalScale(m.scale);
      if (m.box.x > 0)
        g.add<BoxCollider>([&](BoxCollider& b) {
          b.size = m.box;
          b.center = {0, m.box.y / 2, 0};
        });
      members.push_back(&g.add<MeshRenderer>([&](MeshRenderer& r) {
        r.model = m.model;
        r.shape = m.shape;
        r.isStatic = true;
        r.material.surface = m.surface;
        r.material.color = m.color;
      }));
    }
  });
  ASSERT_TRUE(rt.load("Street"));

  const render::BatchMeshes batch = render::buildBatch(members);
  std::vector<Triangle> expected[render::kSurfaceGroups];
  for (const MeshRenderer* r : members) {
    render::MeshData own;
    render::appendRenderer(own, *r);
    ASSERT_FALSE(own.indices.empty()) << r->object().name();
    std::vector<Triangle> t = trianglesOf(own, 0, static_cast<int>(own.indices.size()));
    auto& group = expected[static_cast<int>(render::groupOf(r->material.surface))];
    group.insert(group.end(), t.begin(), t.end());
  }

  for (int g = 0; g < render::kSurfaceGroups; ++g) {
    SCOPED_TRACE(g);
    const render::MeshData& mesh = batch.groups[g];
    std::vector<Triangle> found;
    int next = 0;
    for (const render::BatchChunk& c : batch.chunks[g]) {
      EXPECT_EQ(c.firstIndex, next);  // the chunks cover the group's indices in order, once
      next = c.firstIndex + c.indexCount;
      for (const Triangle& t : trianglesOf(mesh, c.firstIndex, c.indexCount)) {
        for (const render::Vertex& v : t) {
          const float* p = v.position;
          EXPECT_TRUE(p[0] >= c.lo.x - 1e-3f && p[1] >= c.lo.y - 1e-3f && p[2] >= c.lo.z - 1e-3f &&
                      p[0] <= c.hi.x + 1e-3f && p[1] <= c.hi.y + 1e-3f && p[2] <= c.hi.z + 1e-3f)
              << p[0] << ", " << p[1] << ", " << p[2];
        }
        found.push_back(t);
      }
    }
    EXPECT_EQ(next, static_cast<int>(mesh.indices.size()));
    std::sort(found.begin(), found.end(), before);
    std::sort(expected[g].begin(), expected[g].end(), before);
    EXPECT_TRUE(std::equal(found.begin(), found.end(), expected[g].begin(), expected[g].end(), same))
        << found.size() << " triangles in the batch, " << expected[g].size() << " drawn alone";
  }

  // Dressed as drawn: the cars' paint is their own colour, the road's
  // vertices carry its half width and surface.
  const render::MeshData& plain = batch.groups[static_cast<int>(render::SurfaceGroup::Plain)];
  for (const render::Vertex& v : plain.vertices) EXPECT_GT(v.color.a, 0);
  const auto paintOf = [](Color c) { return render::Rgba::of(c); };
  for (int car = 0; car < 3; ++car) {
    const render::Rgba want = paintOf(kMembers[car].color);
    EXPECT_TRUE(std::any_of(
        plain.vertices.begin(), plain.vertices.end(),
        [&](const render::Vertex& v) { return v.color.r == want.r && v.color.g == want.g && v.color.b == want.b; }))
        << "car " << car;
  }
  int roadVertices = 0;
  for (const render::Vertex& v : batch.groups[static_cast<int>(render::SurfaceGroup::Ground)].vertices)
    if (v.surface[3] == static_cast<float>(Surface::Road)) {
      ++roadVertices;
      EXPECT_FLOAT_EQ(v.surface[2], 4);
      EXPECT_LE(std::abs(v.surface[0]), 4.001f);
      EXPECT_LE(std::abs(v.surface[1]), 60.001f);
    }
  EXPECT_EQ(roadVertices, 24);
}

}  // namespace
}  // namespace hauler
