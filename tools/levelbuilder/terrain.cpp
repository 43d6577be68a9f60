/*
 * Turns a route and a seed into the height grid of an offroad level and writes that grid out as a
 * scene object. The constructor does all the shaping: it sums long swells, adds rolls and hills
 * that fade out near the route and the grid's border, levels the flat spots and shifts the whole
 * so that the start lies at 0. The other methods only read what it stored, so height queries, the
 * grade check and the exported object share one surface.
 */
#include "tools/levelbuilder/terrain.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/height_grid.h"

namespace hauler::levels {

namespace {

constexpr double kTau = 2 * std::numbers::pi;

// Flat at both ends, so blends leave no crease. From 10 to 40, v = 25 gives 0.5 and v = 17.5 gives
// t = 0.25, so about 0.16. a and b must differ.
double smoothstep(double a, double b, double v) {
  const double t = std::clamp((v - a) / (b - a), 0.0, 1.0);
  return t * t * (3 - 2 * t);
}

// The same small generator the scenery uses, seeded apart from it.
class Random {
 public:
  // The offset keeps seed 0 from becoming state 0, which these shifts and xors would leave at 0
  // for good.
  explicit Random(std::uint64_t seed) : state_(seed * 0xD1B54A32D192ED03ull + 0x8CB92BA72F3D8DD7ull) {}
  double uniform(double lo, double hi) {
    // Each call advances the state, so adding, dropping or reordering a draw changes the land
    // drawn after it.
    state_ ^= state_ << 13;
    state_ ^= state_ >> 7;
    state_ ^= state_ << 17;
    return lo + (hi - lo) * static_cast<double>(state_ >> 11) / 9007199254740992.0;
  }

 private:
  std::uint64_t state_;
};

// A long, low swell across the level: the track rides it. Its grade is at
// most amplitude * 2 pi / wavelength, summed over the swells.
struct Swell {
  double kx, kz, phase, amplitude;
  [[nodiscard]] double at(double x, double z) const { return amplitude * std::sin(kx * x + kz * z + phase); }
};

Swell swell(Random& rng, double wavelengthLo, double wavelengthHi, double amplitudeLo, double amplitudeHi) {
  const double angle = rng.uniform(0, kTau), k = kTau / rng.uniform(wavelengthLo, wavelengthHi);
  // Braces evaluate left to right, so the phase is drawn before the amplitude; function arguments
  // would leave that order open.
  return {k * std::cos(angle), k * std::sin(angle), rng.uniform(0, kTau), rng.uniform(amplitudeLo, amplitudeHi)};
}

// A round bump that reaches 0 at its radius with no slope left there. Halfway out t2 is 0.25,
// which leaves 0.5625 of the height.
struct Hill {
  double x, z, radius, height;
  [[nodiscard]] double at(double px, double pz) const {
    const double t2 = ((px - x) * (px - x) + (pz - z) * (pz - z)) / (radius * radius);
    return t2 < 1 ? height * (1 - t2) * (1 - t2) : 0;
  }
};

// Beside the track the land stays the swell's; hills and rolls rise from
// this far off its middle, and are full height from the second distance.
constexpr double kFlatBeside = 10, kFullBeside = 40;
// A level spot: this far around it, then easing into the land about.
constexpr double kFlatRadius = 10, kFlatFade = 30;
// Toward the walls the hills die away, so that no slope leads over them.
constexpr double kEdgeFade = 36;

}  // namespace

Terrain::Terrain(std::vector<Spot> route, std::vector<Spot> low, std::vector<Spot> flats, Spot start,
                 double trackHalfWidth, std::uint64_t seed)
    : route_(std::move(route)), low_(std::move(low)), trackHalf_(trackHalfWidth) {
  Random rng(seed);
  const Swell swells[] = {swell(rng, 220, 300, 0.8, 1.6), swell(rng, 120, 160, 0.3, 0.6)};
  const Swell rolls[] = {swell(rng, 70, 110, 1.5, 3.0), swell(rng, 40, 60, 0.5, 1.2)};
  std::vector<Hill> hills;
  for (double x = kMinX + 24; x < -kMinX - 12; x += 42)
    for (double z = kMinZ + 24; z < kMinZ + (kRows - 1) * kCell - 12; z += 42) {
      // Drawn before it is tested, so a hill refused near the route does not shift the draws of
      // the others. A radius of 24 needs a centre more than 32 m away, 48 more than 44 m; a skirt
      // that reaches closer is taken down by the fade in natural().
      const Hill h{x + rng.uniform(-10, 10), z + rng.uniform(-10, 10), rng.uniform(24, 48), rng.uniform(4, 15)};
      if (distanceToRoute(h.x, h.z) > h.radius * 0.5 + 20) hills.push_back(h);
    }
  const double maxX = kMinX + (kColumns - 1) * kCell, maxZ = kMinZ + (kRows - 1) * kCell;
  // Height before levelling. The swells count in full everywhere, the route included; rolls and
  // hills take both fades, so 25 m from the route and 18 m from the border a quarter of them is
  // left.
  const auto natural = [&](double x, double z) {
    double base = 0, rise = 0;
    for (const Swell& s : swells) base += s.at(x, z);
    for (const Swell& s : rolls) rise += s.at(x, z);
    rise = std::max(rise, -1.0);  // dips stay shallow
    for (const Hill& h : hills) rise += h.at(x, z);
    const double edge = std::min({x - kMinX, maxX - x, z - kMinZ, maxZ - z});
    return base + rise * smoothstep(kFlatBeside, kFullBeside, distanceToRoute(x, z)) * smoothstep(0, kEdgeFade, edge);
  };
  // The start goes in last because later spots are blended over earlier ones: its ground wins any
  // overlap and ends up exactly at the datum, which the shift below makes 0.
  flats.push_back(start);
  const double datum = natural(start.x, start.z);
  std::vector<double> flatHeights;
  for (const Spot& f : flats) flatHeights.push_back(natural(f.x, f.z));
  heights_.reserve(static_cast<std::size_t>(kColumns) * kRows);
  for (int j = 0; j < kRows; ++j)
    for (int i = 0; i < kColumns; ++i) {
      const double x = kMinX + i * kCell, z = kMinZ + j * kCell;
      double h = natural(x, z);
      // Within 10 m of a spot the land takes the spot's natural height, at 25 m it is halfway
      // back, and from 40 m on it is untouched.
      for (std::size_t f = 0; f < flats.size(); ++f)
        h = flatHeights[f] + (h - flatHeights[f]) * smoothstep(kFlatRadius, kFlatRadius + kFlatFade,
                                                               std::hypot(x - flats[f].x, z - flats[f].z));
      heights_.push_back(static_cast<float>(std::round((h - datum) * 100) / 100));
    }
}

double Terrain::distanceToRoute(double x, double z) const {
  double best = 1e9;
  for (std::size_t k = 0; k + 1 < route_.size(); ++k) {
    const Spot a = route_[k], b = route_[k + 1];
    const double dx = b.x - a.x, dz = b.z - a.z, len2 = dx * dx + dz * dz;
    // Clamping keeps the nearest point on the segment: from (0, 0) to (0, 100), the point (5, 130)
    // gets t = 1 and lies 30.4 m away. A repeated route point has no length and counts as a single
    // point.
    const double t = len2 > 0 ? std::clamp(((x - a.x) * dx + (z - a.z) * dz) / len2, 0.0, 1.0) : 0.0;
    best = std::min(best, std::hypot(x - (a.x + dx * t), z - (a.z + dz * t)));
  }
  if (route_.size() == 1) best = std::hypot(x - route_[0].x, z - route_[0].z);
  for (const Spot& s : low_) best = std::min(best, std::hypot(x - s.x, z - s.z));
  return best;
}

double Terrain::heightAt(double x, double z) const {
  const HeightGrid g{heights_.data(), kColumns, kRows, static_cast<float>(kCell)};
  // Far beyond the grid (any authored number) the edge's height holds;
  // clamped first so that the point always fits a float.
  constexpr double kFar = 1e6;
  return g.heightAt(static_cast<float>(std::clamp(x - kMinX, -kFar, kFar)),
                    static_cast<float>(std::clamp(z - kMinZ, -kFar, kFar)));
}

double Terrain::steepestAlongRoute() const {
  double steepest = 0;
  for (std::size_t k = 0; k + 1 < route_.size(); ++k) {
    const Spot a = route_[k], b = route_[k + 1];
    const double len = std::hypot(b.x - a.x, b.z - a.z);
    double last = heightAt(a.x, a.z);
    // Samples lie 1 m apart, so the height change is itself the grade: 0.12 m means 12 %. A
    // segment of no length takes no step, so len never divides as 0.
    for (double d = 1; d <= len; d += 1) {
      const double t = d / len, h = heightAt(a.x + (b.x - a.x) * t, a.z + (b.z - a.z) * t);
      steepest = std::max(steepest, std::fabs(h - last));
      last = h;
    }
  }
  return steepest;
}

nlohmann::ordered_json Terrain::object(const std::string& groundMaterial, const std::string& trackMaterial) const {
  using Json = nlohmann::ordered_json;
  Json heights = Json::array();
  // Rounded again after widening, or a stored 1.23 would be written as 1.2300000190734863.
  for (float h : heights_) heights.push_back(std::round(static_cast<double>(h) * 100) / 100);
  // Track points are relative to the object's position, the grid's low corner: a route point at
  // (0, 0) is written as [200, 0, 50].
  Json line = Json::array();
  for (const Spot& s : route_)
    line.push_back(Json::array({std::round((s.x - kMinX) * 100) / 100, 0, std::round((s.z - kMinZ) * 100) / 100}));
  return Json{
      {"name", "Terrain"},
      {"tag", "Ground1"},
      {"position", Json::array({kMinX, 0, kMinZ})},
      {"components",
       Json::array(
           {Json{{"type", "HeightfieldCollider"},
                 {"fields", {{"columns", kColumns}, {"rows", kRows}, {"cellSize", kCell}, {"heights", heights}}}},
            Json{{"type", "MeshRenderer"}, {"fields", {{"shape", 5}, {"material", groundMaterial}, {"static", true}}}},
            Json{{"type", "TerrainTrack"},
                 {"fields", {{"points", line}, {"halfWidth", trackHalf_}, {"material", trackMaterial}}}}})}};
}

}  // namespace hauler::levels
