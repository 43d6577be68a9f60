#pragma once
// What the front-end draws: mesh primitives or models with materials,
// cameras and a light. Headless runs keep the data only.

#include <string>
#include <vector>

#include "platform/assets.h"
#include "platform/component.h"

namespace hauler {

// Terrain: the ground of the object's HeightfieldCollider, as it collides,
// with its TerrainTrack painted over it; always drawn as static.
enum class MeshShape { Box, Cylinder, Sphere, Capsule, Plane, Terrain };

class MeshRenderer : public Component {
 public:
  static void describe(TypeBuilder<MeshRenderer>& t);

  // Colours this renderer's own copy of its material; other objects that
  // use the same material keep their colour.
  void setColor(Color c) { material.color = c; }
  void setMaterial(const Material& m) { material = m; }

  MeshShape shape = MeshShape::Box;
  Material material;
  // A model of the front-end's library drawn instead of the shape ("truck",
  // "car", "tree", ...; see engine/desktop/render/models.h); empty: the shape.
  // The material's colour paints the model's body.
  std::string model;
  // Never moves while its level is active: the front-end merges such meshes
  // into a few large batches.
  bool isStatic = false;
};

// A track over the terrain of its object: the line along its middle, in the
// same frame as the object's heightfield grid (x, z; y is not used), and
// its half width. The front-end lays it on the ground in its material.
class TerrainTrack : public Component {
 public:
  static void describe(TypeBuilder<TerrainTrack>& t);
  std::vector<Vec3> points;
  float halfWidth = 4;
  Material material;
};

class Camera : public Component {
 public:
  static void describe(TypeBuilder<Camera>& t);
  float fieldOfView = 60;  // vertical, degrees
  float nearPlane = 0.3f, farPlane = 1000;
  int depth = 0;  // among live cameras the highest depth is drawn
};

class DirectionalLight : public Component {
 public:
  static void describe(TypeBuilder<DirectionalLight>& t);
  Color color{1, 1, 1, 1};
  float intensity = 1;
};

}  // namespace hauler
