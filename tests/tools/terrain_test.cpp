// An offroad level's ground: a track a truck can climb, hills that rise only
// away from it and die away before the walls, a level finish area; and every
// offroad level of the game gets such a track.

#include "tools/levelbuilder/terrain.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "tools/levelbuilder/scenery.h"

namespace hauler::levels {
namespace {

using Json = nlohmann::ordered_json;

constexpr double kClimbable = 0.10;  // the steepest grade a route may have

const std::vector<Terrain::Spot> kRoute{{0, -30}, {0, 0}, {0, 120}, {80, 200}, {-60, 300}};

double distanceToRoute(double x, double z) {
  double best = 1e9;
  for (std::size_t k = 0; k + 1 < kRoute.size(); ++k) {
    const auto a = kRoute[k], b = kRoute[k + 1];
    const double dx = b.x - a.x, dz = b.z - a.z;
    const double t = std::clamp(((x - a.x) * dx + (z - a.z) * dz) / (dx * dx + dz * dz), 0.0, 1.0);
    best = std::min(best, std::hypot(x - a.x - t * dx, z - a.z - t * dz));
  }
  return best;
}

TEST(Terrain, TheTrackIsGentleAndTheHillsRiseAwayFromIt) {
  for (std::uint64_t seed : {0u, 7u, 41u}) {
    SCOPED_TRACE(seed);
    const Terrain t(kRoute, {}, {{-60, 300}}, {0, 0}, 3.8, seed);
    EXPECT_LT(t.steepestAlongRoute(), kClimbable);
    double nearTrack = 0, away = 0, edge = 0;
    for (double x = Terrain::kMinX; x <= -Terrain::kMinX; x += 2)
      for (double z = Terrain::kMinZ; z <= Terrain::kMinZ + 400; z += 2) {
        const double h = t.heightAt(x, z), d = distanceToRoute(x, z);
        if (d < 8) nearTrack = std::max(nearTrack, std::fabs(h));
        if (d > 40) away = std::max(away, h);
        if (std::fabs(x) >= 198 || z <= Terrain::kMinZ + 2 || z >= Terrain::kMinZ + 398) edge = std::max(edge, h);
      }
    EXPECT_LT(nearTrack, 3) << "only the long swell along the track";
    EXPECT_GT(away, 6) << "hills away from it";
    EXPECT_LT(edge, 3) << "nothing leads over the walls";
    // The finish area lies level, and the start level at height 0 out to
    // where the scene's shared figures stand.
    for (double dx = -8; dx <= 8; dx += 2)
      EXPECT_NEAR(t.heightAt(-60 + dx, 300 + dx * 0.5), t.heightAt(-60, 300), 0.02);
    for (const auto& [x, z] : {std::pair{0.0, 0.0}, std::pair{-4.0, 10.0}, std::pair{4.0, 10.0}, std::pair{0.0, 14.0}})
      EXPECT_NEAR(t.heightAt(x, z), 0, 0.1) << x << ", " << z;
  }
}

TEST(Terrain, TheGroundObjectCarriesTheHeightsItsPlacesUse) {
  const Terrain t(kRoute, {}, {}, {0, 0}, 3.8, 3);
  const Json o = t.object("hill", "track");
  EXPECT_EQ(o["tag"], "Ground1");
  const Json& f = o["components"][0]["fields"];
  ASSERT_EQ(f["heights"].size(), static_cast<std::size_t>(Terrain::kColumns * Terrain::kRows));
  // Sample (i, j) stands at the grid's corner plus i, j cells.
  for (const auto& [i, j] : {std::pair{0, 0}, std::pair{50, 20}, std::pair{100, 100}}) {
    const double x = Terrain::kMinX + i * Terrain::kCell, z = Terrain::kMinZ + j * Terrain::kCell;
    EXPECT_NEAR(f["heights"][static_cast<std::size_t>(j * Terrain::kColumns + i)].get<double>(), t.heightAt(x, z),
                1e-4);
  }
  // The track's line is in the grid's frame.
  EXPECT_EQ(o["components"][2]["fields"]["points"][1], Json::parse("[200.0, 0, 50.0]"));
}

TEST(Terrain, EveryOffroadLevelHasATrackATruckClimbs) {
  std::ifstream in(std::filesystem::path(HAULER_CONTENT_DIR) / "levels" / "offroad.json");
  const Json set = Json::parse(in);
  for (std::size_t i = 0; i < set["levels"].size(); ++i)
    EXPECT_LT(offroadTerrain(set["levels"][i], static_cast<int>(i)).steepestAlongRoute(), kClimbable)
        << "offroad level " << i;
}

}  // namespace
}  // namespace hauler::levels
