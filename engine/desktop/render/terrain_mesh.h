#pragma once
// The ground of a heightfield as the static world draws it: the grid's own
// triangles (so that what the truck rests on is what shows), in square tiles
// for the static batch's culling, and the object's track laid over them.

#include <vector>

#include "engine/desktop/render/mesh.h"

namespace hauler {
class MeshRenderer;
}

namespace hauler::render {

// The tiles and track pieces of a terrain renderer (shape Terrain) in world
// space; none when its object has no sound HeightfieldCollider.
[[nodiscard]] std::vector<MeshData> terrainMeshes(const MeshRenderer& renderer);

}  // namespace hauler::render
