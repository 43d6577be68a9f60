#pragma once
// Models made elsewhere: binary glTF files in the content folder's models/
// (content/models/NAME.glb, converted by tools/models), turned into the
// renderer's vertex layout. A triangle's colour is its material's base
// colour times its vertex colour, times its texture sampled at the vertex
// when it has one; a vertex alpha of 0 stays paint. The `_KIND` attribute,
// where present, is the vertex's surface kind (a lamp's glow). The file's
// +X (the model's left in glTF) becomes the game's -X, so a model facing +Z
// in the file faces +Z in the game the right way round.
//
// Files are read through readContentFile, once per process, and kept: a
// level's hundred parked cars share one parse.

#include <filesystem>
#include <map>
#include <string>
#include <string_view>

#include "engine/desktop/render/mesh.h"

namespace hauler::render {

struct GltfMesh {
  MeshData mesh;
  std::string error;  // "<label>: <reason>"; empty when read
  [[nodiscard]] bool ok() const { return error.empty(); }
};

// Reads a whole .glb file's default scene (every node's meshes, placed by
// the node tree). `label` names the file in the error.
[[nodiscard]] GltfMesh meshFromGlb(std::string_view bytes, std::string_view label);

// The content folder's models, by name.
class ModelFiles {
 public:
  // Where models are read from; forgets what was read from another folder.
  static void useFolder(const std::filesystem::path& folder);
  // The model `name`, or nullptr when the folder has no models/NAME.glb or
  // the file is bad (told once on stderr, naming the file).
  [[nodiscard]] static const MeshData* find(std::string_view name);

 private:
  struct Entry {
    bool ok = false;
    MeshData mesh;
  };
  static std::filesystem::path folder_;
  static std::map<std::string, Entry, std::less<>> cache_;
};

}  // namespace hauler::render
