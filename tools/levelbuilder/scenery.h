#pragma once
// The scenery of a level: what the player sees around the route, none of it
// touched by the game's rules. Every object is a static MeshRenderer (the
// desktop front-end batches them), grouped under one "Scenery" child of the
// level.
//
//   city     roads along the route and the traffic loops, with lane
//            markings, pavements with kerbs, junction plates where they
//            turn, street lamps, trees, parked cars, and blocks of
//            buildings that never stand on a road or near the level's stops;
//   offroad  trees, rocks, fences and a farm at the finish, standing on the
//            level's terrain (terrain.h: its hills and the dirt track);
//   parking  an asphalt lot with painted bays and the finish area marked,
//            lamps, parked cars beyond the manoeuvring lane and a mall.
//
// The template's assets must hold the materials named in scenery.cpp
// (kSceneryMaterials). The same level always gives the same scenery.

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tools/levelbuilder/terrain.h"

namespace hauler::levels {

using Json = nlohmann::ordered_json;

enum class SceneryStyle { None, City, Offroad, Parking };

// "city", "offroad", "parking" or "none"; false for any other name.
bool sceneryStyleNamed(const std::string& name, SceneryStyle& out);

// The ground of an offroad level already checked by the level writer: its
// track follows the route from behind the start to the finish.
[[nodiscard]] Terrain offroadTerrain(const Json& level, int index);
constexpr const char* kTerrainMaterial = "hill";
constexpr const char* kTrackMaterial = "track";

// The "Scenery" object of a level already checked by the level writer; an
// offroad level's stands on its terrain.
[[nodiscard]] Json buildScenery(SceneryStyle style, const Json& level, int index, const Terrain* terrain = nullptr);

// The body and paint of the level's `index`th traffic car: the parked cars'
// models and colours in turn, so that the traffic is not one car repeated.
struct CarLook {
  const char* model;
  const char* material;
};
[[nodiscard]] CarLook trafficCar(std::size_t index);

// The materials scenery uses, for the template check.
[[nodiscard]] const std::vector<std::string>& sceneryMaterials();

}  // namespace hauler::levels
