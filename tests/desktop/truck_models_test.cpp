// The trucks' and trailers' models against the game's own figures: each
// stands inside its collider's footprint, on the ground, clear of where its
// wheels turn; and the wheels a truck shows when nothing drives it (the
// menu's shop) are where its tuning in the levels puts them.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "engine/desktop/render/models.h"

namespace hauler::render {
namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;

const fs::path kScenes = fs::path(HAULER_TEST_CONTENT_DIR) / "scenes";

// One vehicle model as a level sets it up: its collider and running gear.
struct Rig {
  ModelFit fit;
  WheelLayout wheels;
};

Vec3 vec(const json& j, Vec3 fallback) {
  return j.is_array() && j.size() == 3 ? Vec3{j[0].get<float>(), j[1].get<float>(), j[2].get<float>()} : fallback;
}

// Every truck and trailer model of the level scenes, with the collider and
// wheel tuning of the first object that draws it.
void collectRigs(const json& j, std::map<std::string, Rig>& out) {
  if (j.is_array())
    for (const json& v : j) collectRigs(v, out);
  if (!j.is_object()) return;
  std::string model;
  Rig rig;
  bool driven = false;
  for (const json& c : j.value("components", json::array())) {
    const json fields = c.value("fields", json::object());
    const std::string type = c.value("type", "");
    if (type == "MeshRenderer") model = fields.value("model", "");
    if (type == "BoxCollider" && !fields.value("isTrigger", false))
      rig.fit = {true, vec(fields.value("size", json()), {1, 1, 1}), vec(fields.value("center", json()), {}), false};
    if (type == "VehicleDriveController") {
      driven = true;
      rig.wheels = {true,
                    fields.value("wheelRadius", 0.5f),
                    fields.value("wheelBase", 4.0f),
                    fields.value("trackWidth", 2.0f),
                    fields.value("axleZ", 0.0f),
                    fields.value("connectionHeight", 0.9f) - fields.value("suspensionRest", 0.5f)};
    }
  }
  if (driven && rig.fit.present && restingWheels(model).present) out.emplace(model, rig);
  for (const auto& [key, value] : j.items())
    if (key == "children" || key == "objects") collectRigs(value, out);
}

// Read once: the scenes are large.
const std::map<std::string, Rig>& levelRigs() {
  static std::map<std::string, Rig> rigs;
  if (!rigs.empty()) return rigs;
  for (const char* scene : {"GamePlay.json", "GamePlayOffroad.json", "GamePlayParking.json"}) {
    std::ifstream in(kScenes / scene);
    std::stringstream text;
    text << in.rdbuf();
    collectRigs(json::parse(text.str()), rigs);
  }
  return rigs;
}

TEST(TruckModels, StandInTheirCollidersFootprintClearOfTheirWheels) {
  // The nine trucks, each with its own build, and the two trailers.
  ASSERT_EQ(levelRigs().size(), 11u);
  for (const auto& [model, rig] : levelRigs()) {
    SCOPED_TRACE(model);
    const MeshData mesh = buildModel(model, rig.fit);
    ASSERT_FALSE(mesh.indices.empty());
    const float halfWidth = rig.fit.size.x / 2, front = rig.fit.center.z + rig.fit.size.z / 2,
                rear = rig.fit.center.z - rig.fit.size.z / 2;
    const WheelLayout& w = rig.wheels;
    // Inside a wheel: within its tyre's width and radius (a hair less, so
    // that a mudguard may touch it).
    const auto inWheel = [&](Vec3 p) {
      for (float z : {w.axleZ + w.wheelBase / 2, w.axleZ - w.wheelBase / 2})
        for (float side : {-1.0f, 1.0f})
          if (std::fabs(p.x - side * w.trackWidth / 2) < 0.17f &&
              std::hypot(p.y - w.hubHeight, p.z - z) < w.radius * 0.98f)
            return true;
      return false;
    };
    int inside = 0;
    for (std::size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
      Vec3 corner[3];
      for (int k = 0; k < 3; ++k) {
        const float* p = mesh.vertices[mesh.indices[i + static_cast<std::size_t>(k)]].position;
        corner[k] = {p[0], p[1], p[2]};
        // The mirrors may stand out a little past the body's sides.
        EXPECT_LE(std::fabs(p[0]), halfWidth + 0.3f);
        EXPECT_GE(p[1], -1e-3f);
        EXPECT_LE(p[2], front + 0.2f);
        EXPECT_GE(p[2], rear - 0.2f);
      }
      // Corners, edge middles and the centre of every triangle.
      const Vec3 probes[] = {corner[0],
                             corner[1],
                             corner[2],
                             (corner[0] + corner[1]) * 0.5f,
                             (corner[1] + corner[2]) * 0.5f,
                             (corner[2] + corner[0]) * 0.5f,
                             (corner[0] + corner[1] + corner[2]) / 3.0f};
      inside += std::any_of(std::begin(probes), std::end(probes), inWheel);
    }
    EXPECT_EQ(inside, 0) << "triangles where the wheels turn";
  }
}

TEST(TruckModels, ShowTrucksStandOnTheirClasssWheels) {
  for (const auto& [model, rig] : levelRigs()) {
    SCOPED_TRACE(model);
    const WheelLayout shown = restingWheels(model);
    EXPECT_FLOAT_EQ(shown.wheelBase, rig.wheels.wheelBase);
    EXPECT_FLOAT_EQ(shown.trackWidth, rig.wheels.trackWidth);
    EXPECT_FLOAT_EQ(shown.axleZ, rig.wheels.axleZ);
    EXPECT_FLOAT_EQ(shown.radius, rig.wheels.radius);
    EXPECT_NEAR(shown.hubHeight, rig.wheels.hubHeight, 1e-5f);
  }
}

}  // namespace
}  // namespace hauler::render
