#pragma once
// Assets as the game sees them: small values naming a file of the content
// folder. The desktop front-end loads the files; headless runs only need the
// names and the few properties kept here.

#include <array>
#include <string>
#include <string_view>

#include "platform/math.h"

namespace hauler {

struct SoundClip {
  std::string name;
  std::string file;     // inside the content folder
  float length = 1.0f;  // seconds; how long a headless player plays it
  bool loop = false;

  [[nodiscard]] bool empty() const { return name.empty(); }
  bool operator==(const SoundClip&) const = default;
};

struct Sprite {
  std::string name;
  std::string file;  // an image inside the content folder, or empty for a flat colour
  Color color;

  [[nodiscard]] bool empty() const { return name.empty(); }
  bool operator==(const Sprite&) const = default;
};

// How a material's surface looks beyond its colour: the desktop front-end
// draws the ground kinds with a detail texture, a road with its lane markings
// and a facade with rows of windows.
enum class Surface { Plain, Grass, Dirt, Asphalt, Road, Pavement, Facade, Glow };
inline constexpr std::array<std::string_view, 8> kSurfaceNames{"plain", "grass",    "dirt",   "asphalt",
                                                               "road",  "pavement", "facade", "glow"};
// False when `name` is none of kSurfaceNames.
[[nodiscard]] inline bool surfaceNamed(std::string_view name, Surface& out) {
  for (std::size_t i = 0; i < kSurfaceNames.size(); ++i)
    if (kSurfaceNames[i] == name) {
      out = static_cast<Surface>(i);
      return true;
    }
  return false;
}

struct Material {
  std::string name;
  Color color;
  std::string texture;  // an image inside the content folder, or empty
  Surface surface = Surface::Plain;

  [[nodiscard]] bool empty() const { return name.empty(); }
  bool operator==(const Material&) const = default;
};

}  // namespace hauler
