#pragma once
// The model library: vehicles, people, trees, street furniture and
// buildings, built from parts in code. A model that fits its object's box
// collider (trucks, crates, cars) is sized from it, so the picture and the
// collision agree; wheels are drawn apart so that they can turn.
//
// Models are built around the object's origin on the ground (y = 0 at the
// wheels' contact), facing +Z.

#include <string>
#include <string_view>

#include "engine/desktop/render/mesh.h"

namespace hauler::render {

// The object's box collider, when it has one.
struct ModelFit {
  bool present = false;
  Vec3 size{1, 1, 1};
  Vec3 center;
  bool trigger = false;  // a volume the model sits in, not its body
};

// Whether the name is in the library.
[[nodiscard]] bool knownModel(std::string_view name);
// Builds the model's body; an unknown name gives an empty mesh.
[[nodiscard]] MeshData buildModel(std::string_view name, const ModelFit& fit);
// A wheel of radius 1 and width 1 around the X axis, centred at its hub.
[[nodiscard]] MeshData wheelMesh();

// Where a truck's or trailer's four wheels sit when no vehicle drives it
// (the menu's show trucks, a loose trailer): the same as the game's tuning of
// that class.
struct WheelLayout {
  bool present = false;
  float radius = 0.5f, wheelBase = 4, trackWidth = 2, axleZ = 0, hubHeight = 0.4f;
};
[[nodiscard]] WheelLayout restingWheels(std::string_view model);

}  // namespace hauler::render
