// The terrain as drawn is the terrain as it collides: every ground triangle
// lies on the heightfield Bullet casts rays against, the whole grid is drawn
// in tiles, and the track rides just above the ground.

#include "engine/desktop/render/terrain_mesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/bullet_physics.h"
#include "engine/runtime.h"
#include "platform/engine_components.h"
#include "platform/rendering.h"

namespace hauler {
namespace {

// Bumpy ground, shifted and turned, is loaded with a dirt track across it, then the generated
// meshes are compared with downward rays into the physics world. Track vertices must sit slightly
// above the hit, while ground triangles must match it at points inside them. Triangle and mesh
// counts then show that no cell is left out and that the result is split up.
constexpr int kColumns = 31, kRows = 21;

TEST(TerrainMesh, DrawsTheGroundTheTruckCollidesWith) {
  RuntimeOptions o;
  o.registerComponents = registerEngineComponents;
  o.physics = std::make_unique<BulletPhysics>();
  Runtime rt(std::move(o));
  // The builder sets this while the scene loads, so it is null until then.
  const MeshRenderer* look = nullptr;
  rt.scenes().addBuilder("Hills", [&](World& w) {
    SceneObject& g = w.create("Terrain");
    g.setPosition({5, 2, -7});
    g.setLocalEuler({0, 30, 0});
    g.add<HeightfieldCollider>([](HeightfieldCollider& h) {
      h.columns = kColumns;
      h.rows = kRows;
      h.cellSize = 3;
      for (int j = 0; j < kRows; ++j)
        for (int i = 0; i < kColumns; ++i)
          h.heights.push_back(4 * std::sin(static_cast<float>(i) * 0.4f) * std::cos(static_cast<float>(j) * 0.3f));
    });
    g.add<TerrainTrack>([](TerrainTrack& t) {
      t.points = {{10, 0, 5}, {60, 0, 40}, {80, 0, 10}};
      t.halfWidth = 3.5f;
      t.material.color = {0.5f, 0.4f, 0.3f, 1};
      t.material.surface = Surface::Dirt;
    });
    look = &g.add<MeshRenderer>([](MeshRenderer& m) {
      m.shape = MeshShape::Terrain;
      m.isStatic = true;
      m.material.surface = Surface::Grass;
    });
  });
  ASSERT_TRUE(rt.load("Hills"));
  rt.step();
  // Hills of at most 4 either way on an object at height 2 lie between -2 and 6, well within a ray
  // going down from 100.
  const auto groundAt = [&](float x, float z) {
    RayHit hit;
    EXPECT_TRUE(rt.world().raycast({x, 100, z}, {0, -1, 0}, 200, hit)) << x << ", " << z;
    return hit.point.y;
  };

  const std::vector<render::MeshData> meshes = render::terrainMeshes(*look);
  int groundTriangles = 0;
  for (const render::MeshData& m : meshes) {
    // The first vertex decides for the whole mesh, so a mesh must not be empty or mix both
    // surfaces.
    const bool track = m.vertices.front().surface[3] == static_cast<float>(Surface::Dirt);
    if (track) {
      for (const render::Vertex& v : m.vertices) {
        const float above = v.position[1] - groundAt(v.position[0], v.position[2]);
        EXPECT_GT(above, 0.01f);
        EXPECT_LT(above, 0.2f);
      }
      continue;
    }
    for (std::size_t k = 0; k < m.indices.size(); k += 3) {
      const render::Vertex* t[3] = {&m.vertices[m.indices[k]], &m.vertices[m.indices[k + 1]],
                                    &m.vertices[m.indices[k + 2]]};
      // Inside each triangle, at two points: the drawn height is the hit.
      constexpr float kWeights[2][3] = {{0.34f, 0.33f, 0.33f}, {0.6f, 0.3f, 0.1f}};
      // Each row of weights sums to 1 with no zeros, so the point is strictly inside. Corners
      // alone would agree even if a cell were split along the other diagonal.
      for (const auto& w : kWeights) {
        float p[3] = {};
        for (int c = 0; c < 3; ++c)
          p[c] = w[0] * t[0]->position[c] + w[1] * t[1]->position[c] + w[2] * t[2]->position[c];
        EXPECT_NEAR(p[1], groundAt(p[0], p[2]), 2e-3f);
      }
      ++groundTriangles;
    }
  }
  // Two triangles per cell: 2 * 30 * 20 = 1200.
  EXPECT_EQ(groundTriangles, 2 * (kColumns - 1) * (kRows - 1));
  EXPECT_GT(meshes.size(), 6u) << "in tiles, and the track in pieces";
}

}  // namespace
}  // namespace hauler
