#pragma once
// Scene files: JSON descriptions of objects, their transforms, children and
// components with fields by name. The loader checks every field name, type
// and reference, and rejects a bad file with a message that names the file,
// the object, the component and the field.
//
//   {
//     "assets": {
//       "sounds":    {"horn": {"file": "sounds/horn.wav", "length": 1.5}},
//       "sprites":   {"lock": {"file": "sprites/lock.png"}},
//       "materials": {"red":  {"color": [1, 0, 0, 1]}}
//     },
//     "objects": [
//       {"name": "Truck", "id": "truck", "tag": "Player", "active": true,
//        "position": [0, 0, 0], "rotation": [0, 90, 0], "scale": [1, 1, 1],
//        "keepAcrossLoads": false,
//        "components": [{"type": "SoundPlayer", "enabled": true,
//                        "fields": {"clip": "horn"}}],
//        "children": [ ... ]}
//     ]
//   }
//
// A reference is an object's "id", or its path of names from the root
// ("Canvas/PausePanal"); null leaves the reference empty. Asset files are
// paths inside the content folder: absolute paths and ".." are refused.
// Scene files are read through readContentFile and parsed under its limits
// (engine/content_file.h).

#include <filesystem>
#include <string>
#include <string_view>

#include "engine/content_file.h"

namespace hauler {

class World;

// Builds the scene's objects into the world (inside the caller's build batch
// when there is one). On failure returns false with the message in `error`;
// objects already created are left to the caller to discard.
bool buildSceneFromText(std::string_view text, std::string_view fileLabel, World& world, std::string& error);
// Reads the scene file `relative` of the content folder `folder`.
bool buildSceneFromFile(const std::filesystem::path& folder, std::string_view relative, World& world,
                        std::string& error);

}  // namespace hauler
