#pragma once
// The mesh primitives a MeshRenderer names by shape, all painted: the box
// 1 x 1 x 1, the sphere 1 across, the cylinder 1 across and 1 high, the
// capsule 1 across and 2 high, the plane 1 x 1 facing up; all centred on
// the object.

#include "engine/desktop/render/mesh.h"
#include "platform/rendering.h"

namespace hauler::render {

[[nodiscard]] MeshData shapeMesh(MeshShape shape);

}  // namespace hauler::render
