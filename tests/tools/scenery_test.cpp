// Level scenery: every piece a static mesh, no building on a road or near
// the level's stops, offroad things on the terrain and off the track,
// painted bays in a parking lot, and the same scenery for the same level
// every time.

#include "tools/levelbuilder/scenery.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace hauler::levels {
namespace {

// The roads listed in the city test repeat these coordinates by hand; change both together.
const Json kCityLevel = Json::parse(R"({
  "start": {"at": [0, 0], "yaw": 0}, "route": [[0, 60], [40, 100]], "finish": {"at": [80, 100], "yaw": 90},
  "traffic": [{"route": [[-12, 100], [-12, 200], [-6, 200], [-6, 100]], "speed": 7}]})");
const Json kOffroadLevel =
    Json::parse(R"({"start": {"at": [0, 0]}, "route": [[0, 50], [30, 100]], "finish": {"at": [30, 150]}})");
const Json kParkingLevel =
    Json::parse(R"({"start": {"at": [0, 0]}, "obstacles": [{"at": [4, 15], "size": [0.6, 1, 0.6]}],
  "finish": {"at": [0, 45], "size": [5, 4, 9]}})");

// A place on the ground plane; the height is left out.
struct Flat {
  double x, z;
};

// Distance from a point to the segment a-b on the ground.
double distance(Flat p, Flat a, Flat b) {
  const double dx = b.x - a.x, dz = b.z - a.z, len2 = dx * dx + dz * dz;
  // t is how far along a-b the nearest point lies, held between the ends. For p (10, 80), a (0, 0)
  // and b (0, 60) it is 4800 / 3600, cut to 1, so the distance is measured to b: about 22.4. A
  // segment of no length measures to a.
  const double t = len2 > 0 ? std::clamp(((p.x - a.x) * dx + (p.z - a.z) * dz) / len2, 0.0, 1.0) : 0;
  return std::hypot(p.x - a.x - t * dx, p.z - a.z - t * dz);
}

// Matches the start of the name only. The pointers lead into `scenery`, which must outlive the
// result, so callers keep it in a variable and pass no temporary.
std::vector<const Json*> named(const Json& scenery, const std::string& prefix) {
  std::vector<const Json*> out;
  for (const Json& o : scenery["children"])
    if (o["name"].get<std::string>().rfind(prefix, 0) == 0) out.push_back(&o);
  return out;
}

Flat at(const Json& o) { return {o["position"][0].get<double>(), o["position"][2].get<double>()}; }

TEST(Scenery, EveryPieceIsAStaticMeshWithAMaterialTheTemplateMustHold) {
  for (auto [style, level] :
       {std::pair{SceneryStyle::City, kCityLevel}, std::pair{SceneryStyle::Offroad, kOffroadLevel},
        std::pair{SceneryStyle::Parking, kParkingLevel}}) {
    const Json s = buildScenery(style, level, 3);
    EXPECT_EQ(s["name"], "Scenery");
    ASSERT_FALSE(s["children"].empty());
    for (const Json& o : s["children"]) {
      // Stops the test here when the count is wrong, since the next line takes the first
      // component.
      ASSERT_EQ(o["components"].size(), 1u) << o.dump();
      const Json& r = o["components"][0];
      EXPECT_EQ(r["type"], "MeshRenderer");
      EXPECT_EQ(r["fields"]["static"], true);
      // The level builder checks a template against this same list, so a piece using a material
      // outside it would escape that check.
      const auto& materials = sceneryMaterials();
      EXPECT_NE(std::find(materials.begin(), materials.end(), r["fields"]["material"].get<std::string>()),
                materials.end())
          << r.dump();
    }
    EXPECT_EQ(buildScenery(style, level, 3), s) << "the same level gives the same scenery";
  }
}

TEST(Scenery, CityBuildingsStandClearOfEveryRoadAndStop) {
  const Json s = buildScenery(SceneryStyle::City, kCityLevel, 0);
  const auto buildings = named(s, "Building");
  // Makes sure the loop below has buildings to test.
  ASSERT_GT(buildings.size(), 20u);
  EXPECT_FALSE(named(s, "Road").empty());
  EXPECT_FALSE(named(s, "Pavement").empty());
  EXPECT_FALSE(named(s, "Junction").empty());
  EXPECT_FALSE(named(s, "Lamp").empty());
  // The route from the start to the finish, 30 m of road behind the start, and the two long sides
  // of the traffic loop.
  const std::vector<std::pair<Flat, Flat>> roads{{{0, -30}, {0, 0}},       {{0, 0}, {0, 60}},
                                                 {{0, 60}, {40, 100}},     {{40, 100}, {80, 100}},
                                                 {{-12, 100}, {-12, 200}}, {{-6, 200}, {-6, 100}}};
  for (const Json* b : buildings) {
    // No corner lies further from the centre than half the diagonal, whichever way the building is
    // turned. A 12 by 16 footprint reaches 10, so its centre must be over 17.5 from a road's line
    // and over 20 from the finish.
    const double halfDiagonal = std::hypot((*b)["scale"][0].get<double>(), (*b)["scale"][2].get<double>()) / 2;
    for (const auto& [a, e] : roads) EXPECT_GT(distance(at(*b), a, e) - halfDiagonal, 7.5) << b->dump();
    EXPECT_GT(std::hypot(at(*b).x - 80, at(*b).z - 100) - halfDiagonal, 10) << "beside the finish: " << b->dump();
  }
}

TEST(Scenery, OffroadThingsStandOnTheTerrainAndOffTheTrack) {
  // Built from the same level and index as the scenery and handed to it, so both use the same
  // heights.
  const Terrain ground = offroadTerrain(kOffroadLevel, 0);
  const Json s = buildScenery(SceneryStyle::Offroad, kOffroadLevel, 0, &ground);
  EXPECT_TRUE(named(s, "Road").empty()) << "the terrain carries the track";
  ASSERT_FALSE(named(s, "Pine").empty());
  for (const Json& o : s["children"]) {
    const Flat p = at(o);
    // The tolerance leaves room for a height rounded to hundredths, which is off by at most 0.005.
    EXPECT_NEAR(o["position"][1].get<double>(), ground.heightAt(p.x, p.z), 0.006) << o.dump();
    // Fences skip only the distance checks; their height has been checked already.
    if (o["name"].get<std::string>().rfind("Fence", 0) == 0) continue;  // along the track's last stretch
    EXPECT_GT(distance(p, {0, 0}, {0, 50}), 5) << o.dump();
    EXPECT_GT(distance(p, {30, 100}, {30, 150}), 5) << o.dump();
  }
}

TEST(Scenery, AParkingLotHasPaintedBaysAndItsFinishMarked) {
  const Json s = buildScenery(SceneryStyle::Parking, kParkingLevel, 0);
  EXPECT_GT(named(s, "Bay").size(), 20u);
  EXPECT_EQ(named(s, "FinishLine").size(), 4u);
  // The start and the finish both lie at x = 0, so the size of x is the distance from the middle
  // of the lane.
  for (const Json* car : named(s, "ParkedCar")) EXPECT_GT(std::fabs(at(*car).x), 11) << "in the lane: " << car->dump();
}

TEST(Scenery, StyleNames) {
  // Starts as None so that the check for Offroad proves the call wrote the style. An unknown name
  // is reported by the false result.
  SceneryStyle s = SceneryStyle::None;
  EXPECT_TRUE(sceneryStyleNamed("offroad", s));
  EXPECT_EQ(s, SceneryStyle::Offroad);
  EXPECT_FALSE(sceneryStyleNamed("town", s));
}

}  // namespace
}  // namespace hauler::levels
