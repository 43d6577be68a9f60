/*
 * Builds each primitive around the origin at unit scale, leaving size and place to the matrix it
 * is drawn with. Terrain gives an empty mesh.
 */
#include "engine/desktop/render/shapes.h"

namespace hauler::render {

MeshData shapeMesh(MeshShape shape) {
  MeshData m;
  const Rgba paint = Rgba::paint();
  switch (shape) {
    case MeshShape::Box: m.box({-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, paint); break;
    case MeshShape::Cylinder: m.cylinder({0, -0.5f, 0}, {0, 0.5f, 0}, 0.5f, paint, 20); break;
    case MeshShape::Sphere: m.sphere({0, 0, 0}, {0.5f, 0.5f, 0.5f}, paint, 20); break;
    // The spheres sit on the cylinder's ends at y = 0.5 and -0.5 with radius 0.5, so the capsule
    // reaches from -1 to 1.
    case MeshShape::Capsule:
      m.cylinder({0, -0.5f, 0}, {0, 0.5f, 0}, 0.5f, paint, 20);
      m.sphere({0, 0.5f, 0}, {0.5f, 0.5f, 0.5f}, paint, 20);
      m.sphere({0, -0.5f, 0}, {0.5f, 0.5f, 0.5f}, paint, 20);
      break;
    case MeshShape::Plane: m.quad({-0.5f, 0, -0.5f}, {1, 0, 0}, {0, 0, 1}, {0, 1, 0}, paint); break;
    case MeshShape::Terrain: break;  // built from its heightfield (terrain_mesh.h)
  }
  return m;
}

}  // namespace hauler::render
