#pragma once
// The ground of an offroad level: gentle rolling land that the track follows
// at grades a loaded truck climbs, hills that rise only away from the track
// and fade before the level's walls, as one heightfield (HeightGrid) over
// the whole ground. Everything the builder places in the level stands on
// heightAt(), which is the surface the game collides with and draws. The
// same route and seed always give the same ground.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace hauler::levels {

class Terrain {
 public:
  struct Spot {
    double x = 0, z = 0;
  };
  // The grid: the level's ground between its walls.
  static constexpr double kMinX = -200, kMinZ = -50, kCell = 4;
  static constexpr int kColumns = 101, kRows = 101;

  // `route` is the line the track follows, start to finish; hills keep off
  // it and off the `low` spots too (figures beside the track, which a truck
  // may leave the track for); the ground is level around each of `flats`
  // (where a finish area lies) and around `start`, where it lies at height
  // 0: the scene's objects shared by every level (the trucks' start, the
  // figures shown on the way) stand there at 0.
  Terrain(std::vector<Spot> route, std::vector<Spot> low, std::vector<Spot> flats, Spot start, double trackHalfWidth,
          std::uint64_t seed);

  // The surface height at a point of the level.
  [[nodiscard]] double heightAt(double x, double z) const;
  // The steepest grade (rise over run) met along the route, sampled every
  // metre: what a truck must climb.
  [[nodiscard]] double steepestAlongRoute() const;

  // The level's "Terrain" object: collider, ground mesh and track, tagged
  // as the offroad ground.
  [[nodiscard]] nlohmann::ordered_json object(const std::string& groundMaterial,
                                              const std::string& trackMaterial) const;

 private:
  // To the route or the nearest low spot.
  [[nodiscard]] double distanceToRoute(double x, double z) const;

  std::vector<Spot> route_, low_;
  double trackHalf_;
  std::vector<float> heights_;
};

}  // namespace hauler::levels
