#pragma once
// Assets as the game sees them: small values naming a file of the content
// folder. The desktop front-end loads the files; headless runs only need the
// names and the few properties kept here.

#include <string>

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

struct Material {
  std::string name;
  Color color;
  std::string texture;  // an image inside the content folder, or empty

  [[nodiscard]] bool empty() const { return name.empty(); }
  bool operator==(const Material&) const = default;
};

}  // namespace hauler
