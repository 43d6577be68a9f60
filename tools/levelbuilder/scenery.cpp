/*
 * Turns a level description into one "Scenery" JSON object whose children are boxes and models.
 * buildScenery seeds a Random from the level's index and style, lets the style's function fill a
 * Scenery writer, and takes the result last. The style functions read the level through routeLine
 * and keepOut, and mostly test candidate places against road segments and kept-free points before
 * writing. Random draws come from one running sequence, so adding, dropping or moving a draw
 * changes what is placed after it. offroadTerrain builds hills from the same route and points, so
 * ground and scenery agree.
 */
#include "tools/levelbuilder/scenery.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <optional>
#include <tuple>

namespace hauler::levels {

namespace {

// ---- Plane geometry on the ground (x, z) ----

struct P2 {
  double x = 0, z = 0;
  P2 operator+(P2 o) const { return {x + o.x, z + o.z}; }
  P2 operator-(P2 o) const { return {x - o.x, z - o.z}; }
  P2 operator*(double k) const { return {x * k, z * k}; }
};
double dot(P2 a, P2 b) { return a.x * b.x + a.z * b.z; }
double length(P2 a) { return std::sqrt(dot(a, a)); }

struct Segment {
  P2 a, b;
  double half;  // half the width of the road on it
  int line;     // which road it belongs to
};

// Projects p onto the segment and clamps to its ends, so a point beyond an end is measured to that
// end. For a segment from (0, 0) to (0, 10), the point (3, 14) gives t = 1 and distance 5. A
// segment of no length counts as its point a.
double distance(P2 p, const Segment& s) {
  const P2 d = s.b - s.a;
  const double len2 = dot(d, d);
  const double t = len2 > 0 ? std::clamp(dot(p - s.a, d) / len2, 0.0, 1.0) : 0.0;
  return length(p - (s.a + d * t));
}

// Rounds to hundredths, so 12.3456 becomes 12.35. Sizes, positions and angles pass through it
// before they are written, which keeps floating-point noise out of the scene text.
double tidy(double v) { return std::round(v * 100.0) / 100.0; }
double degrees(double radians) { return tidy(radians * 180.0 / std::numbers::pi); }
// The heading (+Z forward, +X right) of a direction.
double heading(P2 d) { return degrees(std::atan2(d.x, d.z)); }

// A small deterministic random source: the same level gives the same scenery.
class Random {
 public:
  // The xorshift steps in uniform() can never leave a state of zero. The added constant gives seed
  // 0 a usable start.
  explicit Random(std::uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull) {}
  double uniform(double lo, double hi) {
    state_ ^= state_ << 13;
    // The state must stay an unsigned 64-bit value: this shift has to fill with zeros, and the
    // left shifts have to drop their overflow.
    state_ ^= state_ >> 7;
    state_ ^= state_ << 17;
    // The top 53 bits, as many as a double holds exactly, divided by 2^53 give a fraction from 0
    // up to but not including 1.
    return lo + (hi - lo) * static_cast<double>(state_ >> 11) / 9007199254740992.0;
  }
  // Gives 0 to n - 1 for n of at least 1. The min covers a product that rounds up to n itself.
  int below(int n) { return std::min(n - 1, static_cast<int>(uniform(0, n))); }

 private:
  std::uint64_t state_;
};

// ---- Reading the level (already checked by the level writer) ----

std::optional<P2> pointOf(const Json& v) {
  // Accepts a bare array or an object holding one under "at". Taking the first and last numbers
  // reads both [x, z] and [x, y, z], dropping the height. Anything else gives no point, which
  // callers skip or replace.
  if (v.is_object() && v.contains("at")) return pointOf(v["at"]);
  if (!v.is_array() || v.size() < 2) return std::nullopt;
  return P2{v[0].get<double>(), v[v.size() - 1].get<double>()};
}

// The start, the stops and the finish, led in by a stretch behind the start
// where the truck's trailer and the camera stand.
constexpr double kLeadIn = 30;
// The order is lead-in, start, route stops, finish. stations() finds route entry i at index i + 2,
// so that only holds when the level has a start and each route entry before it yields a point.
std::vector<P2> routeLine(const Json& level) {
  std::vector<P2> line;
  const Json start = level.value("start", Json());
  if (auto s = pointOf(start)) {
    const double yaw = start.is_object() ? start.value("yaw", 0.0) * std::numbers::pi / 180 : 0;
    // Steps back against the start's heading: a start at [0, 0] with yaw 0 puts the first point at
    // (0, -30). A start written as a bare array has yaw 0.
    line.push_back(*s - P2{std::sin(yaw), std::cos(yaw)} * kLeadIn);
    line.push_back(*s);
  }
  for (const Json& stop : level.value("route", Json::array()))
    if (auto p = pointOf(stop)) line.push_back(*p);
  if (auto f = pointOf(level.value("finish", Json()))) line.push_back(*f);
  return line;
}

// Places the level's rules use, where no scenery may stand.
std::vector<P2> keepOut(const Json& level) {
  std::vector<P2> out;
  // These keys hold one point each, while the keys below hold arrays of them. A key the level
  // lacks adds nothing.
  for (const char* key : {"finish", "hitch", "start"})
    if (level.contains(key))
      if (auto p = pointOf(level[key])) out.push_back(*p);
  for (const char* key : {"gates", "figures", "route", "obstacles", "passengers"})
    for (const Json& v : level.value(key, Json::array()))
      if (auto p = pointOf(v)) out.push_back(*p);
  return out;
}

// ---- Writing objects ----

class Scenery {
 public:
  // The terrain is borrowed, so it must outlive this object. Null means flat ground at height 0.
  Scenery(int index, const Terrain* ground) : index_(index), ground_(ground) {}

  // A box of the size given, its bottom at `bottom`.
  void box(const char* name, const char* material, P2 at, double bottom, double yaw, double sx, double sy, double sz) {
    // An object's position is its centre, so half the height is added: a pavement 0.14 high with
    // its bottom at 0 is written at 0.07.
    Json o = object(name, at, bottom + sy / 2, yaw);
    o["scale"] = Json::array({tidy(sx), tidy(sy), tidy(sz)});
    o["components"] = Json::array({renderer(material, "")});
    children_.push_back(std::move(o));
  }
  void sphere(const char* name, const char* material, P2 at, double y, double sx, double sy, double sz) {
    Json o = object(name, at, y, 0);
    o["scale"] = Json::array({tidy(sx), tidy(sy), tidy(sz)});
    Json r = renderer(material, "");
    r["fields"]["shape"] = 2;
    o["components"] = Json::array({std::move(r)});
    children_.push_back(std::move(o));
  }
  void model(const char* name, const char* model, const char* material, P2 at, double yaw) {
    Json o = object(name, at, 0, yaw);
    o["components"] = Json::array({renderer(material, model)});
    children_.push_back(std::move(o));
  }

  // Moves the children out, so call it once, after the last object has been added.
  [[nodiscard]] Json take() {
    return Json{
        {"name", "Scenery"}, {"id", "level" + std::to_string(index_) + "scenery"}, {"children", std::move(children_)}};
  }

 private:
  Json object(const char* name, P2 at, double y, double yaw) {
    // Reads the ground at the rounded coordinates, the same ones written below, so that height and
    // position belong to the same spot.
    if (ground_) y += ground_->heightAt(tidy(at.x), tidy(at.z));
    // One counter serves all names, so they stay unique within the level's scenery: "Road0",
    // "Road1", "Junction2".
    Json o{{"name", std::string(name) + std::to_string(count_++)},
           {"position", Json::array({tidy(at.x), tidy(y), tidy(at.z)})}};
    if (yaw != 0) o["rotation"] = Json::array({0, tidy(yaw), 0});
    return o;
  }
  static Json renderer(const char* material, const char* model) {
    Json fields{{"shape", 0}, {"material", material}};
    // Json here keeps insertion order, so the order in which fields are set decides the bytes of
    // the scene file.
    if (*model) fields["model"] = model;
    fields["static"] = true;
    return Json{{"type", "MeshRenderer"}, {"fields", std::move(fields)}};
  }

  int index_;
  const Terrain* ground_;
  int count_ = 0;
  Json children_ = Json::array();
};

// The area scenery may use: the game's ground.
constexpr double kGroundMinX = -196, kGroundMaxX = 196, kGroundMinZ = -46, kGroundMaxZ = 346;

struct Bounds {
  // Starts inside out, so the first point added sets both ends of each range. With no points the
  // range stays inverted, and a loop from min to max does not run.
  double minX = 1e9, maxX = -1e9, minZ = 1e9, maxZ = -1e9;
  void add(P2 p) {
    minX = std::min(minX, p.x);
    maxX = std::max(maxX, p.x);
    minZ = std::min(minZ, p.z);
    maxZ = std::max(maxZ, p.z);
  }
  // Widens the box but stops at the ground's edge: x from 0 to 150 grown by 70 becomes -70 to 196.
  [[nodiscard]] Bounds grown(double by) const {
    return {std::max(kGroundMinX, minX - by), std::min(kGroundMaxX, maxX + by), std::max(kGroundMinZ, minZ - by),
            std::min(kGroundMaxZ, maxZ + by)};
  }
};

// ---- Roads ----

struct Road {
  std::vector<P2> points;
  double half;
  bool closed;
};

std::vector<Segment> segmentsOf(const std::vector<Road>& roads) {
  std::vector<Segment> out;
  for (std::size_t r = 0; r < roads.size(); ++r) {
    const Road& road = roads[r];
    const std::size_t n = road.points.size();
    // An open road of three points gives two segments. A closed one gives three, the last leading
    // back to the first point through the modulo.
    for (std::size_t i = 0; i + 1 < n + (road.closed ? 1 : 0); ++i)
      out.push_back({road.points[i], road.points[(i + 1) % n], road.half, static_cast<int>(r)});
  }
  return out;
}

// `except` is matched by address, so it must point into this same vector; a copy of the segment
// would not be left out. The margin counts from the road's edge, not its centre line.
bool clearOf(P2 p, const std::vector<Segment>& segments, double margin, const Segment* except = nullptr) {
  return std::all_of(segments.begin(), segments.end(),
                     [&](const Segment& s) { return &s == except || distance(p, s) > s.half + margin; });
}

bool clearOfPoints(P2 p, const std::vector<P2>& points, double radius) {
  return std::all_of(points.begin(), points.end(), [&](P2 q) { return length(p - q) > radius; });
}

// A road's surface along each segment, lengthened by its half width at both
// ends so that corners close, and a plain plate over each bend.
void layRoad(Scenery& s, const Road& road, double y, const char* surface, const char* plate) {
  // n is unsigned, so the road must have at least one point or n - 1 wraps round to a huge count.
  const std::size_t n = road.points.size();
  const std::size_t count = n - 1 + (road.closed ? 1 : 0);
  for (std::size_t i = 0; i < count; ++i) {
    const P2 a = road.points[i], b = road.points[(i + 1) % n];
    const double len = length(b - a);
    if (len < 0.5) continue;
    // The box is 0.04 thick and starts 0.04 below y, so its top lies exactly at y.
    s.box("Road", surface, (a + b) * 0.5, y - 0.04, heading(b - a), road.half * 2, 0.04, len + road.half * 2);
  }
  // An open road has no bend at its two ends, so only its inner points are visited. On a closed
  // road each point joins two segments.
  for (std::size_t i = road.closed ? 0 : 1; i < (road.closed ? n : n - 1); ++i) {
    const P2 prev = road.points[(i + n - 1) % n], at = road.points[i], next = road.points[(i + 1) % n];
    // The lower bound on the length avoids dividing by zero when two neighbouring points coincide.
    const P2 in = (at - prev) * (1 / std::max(0.01, length(at - prev))),
             out = (next - at) * (1 / std::max(0.01, length(next - at)));
    // The dot product of two unit vectors is the cosine of the turn, so bends of less than about
    // 10 degrees get no plate.
    if (dot(in, out) > 0.985) continue;  // straight on: no junction
    // The sum of the two directions halves the turn: coming in at heading 0 and leaving at 90 sets
    // the plate at 45. Its top lies 0.006 above the road's own, so the two surfaces do not
    // coincide.
    const P2 d = in + out;
    s.box("Junction", plate, at, y - 0.034, heading(d), road.half * 2 + 0.2, 0.04, road.half * 2 + 0.2);
  }
}

// Runs of a segment's side that stay off every other road: where a pavement,
// lamps and trees may go. Calls `run(start, end)` with distances along the
// segment.
template <class F>
void sideRuns(const Segment& seg, double side, double offset, double margin, const std::vector<Segment>& all, F run) {
  const P2 d = seg.b - seg.a;
  const double len = length(d);
  // Very short segments get no sides. This also keeps the division below, and those in along() for
  // the runs reported, away from zero.
  if (len < 1) return;
  // The normal points to the right of travel: direction (0, 1) gives (1, 0). A side of 1 is
  // therefore right and -1 left.
  const P2 dir = d * (1 / len), normal{dir.z, -dir.x};
  constexpr double kStep = 1.5;
  std::optional<double> from;
  double last = 0;
  // Samples every 1.5 from half a road width before the segment to half a width past it. With
  // length 10 and half width 5, t runs from -5 to 14.5, so a run may start below 0 or end beyond
  // the segment. The small tolerance absorbs rounding in the repeated sum.
  for (double t = -seg.half; t <= len + seg.half + 1e-6; t += kStep) {
    const P2 p = seg.a + dir * t + normal * (side * offset);
    // Leaves out just this segment, not its whole road, so the next stretch of the same road can
    // still block the side near a bend.
    const bool ok = clearOf(p, all, margin, &seg);
    if (ok && !from) from = t;
    if (ok) last = t;
    // A run closes at a blocked sample or at the last sample; without the second test, a run still
    // open at the end would be lost. Runs shorter than 3 are dropped.
    if ((!ok || t + kStep > len + seg.half + 1e-6) && from) {
      if (last - *from >= 3) run(*from, last);
      from.reset();
    }
  }
}

// t may lie outside the segment, as sideRuns reports such distances, but the segment must have a
// length because it is divided by here.
P2 along(const Segment& seg, double t, double side, double offset) {
  const P2 d = seg.b - seg.a;
  const double len = length(d);
  const P2 dir = d * (1 / len), normal{dir.z, -dir.x};
  return seg.a + dir * t + normal * (side * offset);
}

// A fuel station's canopy over each pump stop and fuel finish, facing the
// way the truck comes in.
void stations(Scenery& s, const Json& level) {
  const std::vector<P2> line = routeLine(level);
  const Json& route = level.value("route", Json::array());
  // The line leads in from behind the start: stop i is its point i + 2.
  for (std::size_t i = 0; i < route.size() && i + 2 < line.size(); ++i)
    if (route[i].is_object() && route[i].value("stop", "") == "Fin")
      s.model("Station", "station", "finishPaint", line[i + 2], heading(line[i + 2] - line[i + 1]));
  const Json finish = level.value("finish", Json::object());
  const std::string tag = finish.is_object() ? finish.value("tag", "Finish") : "Finish";
  // Needs two points, since the heading comes from the point before the finish. A finish given as
  // a bare array counts as tag "Finish" and gets no station.
  if ((tag == "F1" || tag == "Finish2" || tag == "Finish3") && line.size() >= 2) {
    const P2 at = line.back(), from = line[line.size() - 2];
    // A yaw written on the finish wins over the direction of arrival.
    const double yaw = finish.contains("yaw") ? finish["yaw"].get<double>() : heading(at - from);
    s.model("Station", "station", "finishPaint", at, yaw);
  }
}

// ---- City ----

constexpr double kRouteHalf = 5, kTrafficHalf = 4, kPavement = 3;

// Parked cars: two cars and a van (content/models), four paints; the van is
// longer than a parking bay, so it parks only at the kerb.
constexpr const char* kCarPaints[] = {"parkedCar0", "parkedCar1", "parkedCar2", "parkedCar3"};
// Vans stand last in the list, so drawing from the first two leaves them out.
const char* parkedCar(Random& rng, bool vans) {
  static const char* const kBodies[] = {"sedan", "hatchback", "van"};
  return kBodies[rng.below(vans ? 3 : 2)];
}

}  // namespace

CarLook trafficCar(std::size_t index) {
  static const char* const kBodies[] = {"sedan", "hatchback"};
  // Five paints against two bodies: the pairs repeat only every tenth car.
  static const char* const kPaints[] = {"car", "parkedCar0", "parkedCar1", "parkedCar2", "parkedCar3"};
  // Car 7, for example, is a hatchback in parkedCar1.
  return {kBodies[index % 2], kPaints[index % 5]};
}

namespace {

void city(Scenery& s, const Json& level, Random& rng) {
  // The level's own route is road 0, and the traffic loops follow as closed roads. A loop with
  // fewer than two usable points is dropped.
  std::vector<Road> roads{{routeLine(level), kRouteHalf, false}};
  for (const Json& car : level.value("traffic", Json::array())) {
    Road loop{{}, kTrafficHalf, true};
    for (const Json& p : car.value("route", Json::array()))
      if (auto q = pointOf(p)) loop.points.push_back(*q);
    if (loop.points.size() >= 2) roads.push_back(std::move(loop));
  }
  // Each road lies 0.004 higher than the one before, so crossing roads do not share a plane, where
  // they would flicker.
  for (std::size_t r = 0; r < roads.size(); ++r)
    layRoad(s, roads[r], 0.02 + 0.004 * static_cast<double>(r), "road", "asphalt");
  const std::vector<Segment> segments = segmentsOf(roads);

  // Pavements with kerbs, lamps at the kerb and trees behind them, parked
  // cars beyond.
  for (const Segment& seg : segments)
    for (double side : {-1.0, 1.0}) {
      const double offset = seg.half + kPavement / 2;
      // The extra 0.1 matters where a segment runs straight on into another of the same road. On
      // the route, the pavement's middle is 6.5 from the centre line and must be more than 6.6
      // from other segments, so it breaks off at the joint instead of overlapping its neighbour's
      // pavement.
      sideRuns(seg, side, offset, kPavement / 2 + 0.1, segments, [&](double a, double b) {
        const P2 p0 = along(seg, a, side, offset), p1 = along(seg, b, side, offset);
        // Adds one sampling step to the length, 0.75 at each end, because a run is measured
        // between sample points.
        s.box("Pavement", "pavement", (p0 + p1) * 0.5, 0, heading(seg.b - seg.a), kPavement, 0.14, b - a + 1.5);
        // Subtracting the centre-line point from one a unit towards the opposite side leaves a
        // unit vector from this side to the road, whose heading turns lamps and benches to face
        // it.
        const P2 toRoad = along(seg, a, -side, 1) - along(seg, a, 0, 0);
        // Street lights lean their heads over the road; between them a bench
        // facing it, a litter bin, a tree.
        int k = 0;
        // Each 28 holds a lamp, a bench or bin 7 further on, and a tree at 14. A run from 0 to 60
        // has lamps at 6 and 34, a bench at 13, a bin at 41, and trees at 20 and 48. Pieces that
        // would come too near the run's end are left out.
        for (double t = a + 6; t < b - 3; t += 28, ++k) {
          s.model("Lamp", "street_light", "steel", along(seg, t, side, seg.half + 0.5), heading(toRoad));
          if (t + 8 < b - 2) {
            if (k % 2 == 0)
              s.model("Bench", "bench", "steel", along(seg, t + 7, side, seg.half + 2.5), heading(toRoad));
            else
              s.model("Bin", "litter_bin", "steel", along(seg, t + 7, side, seg.half + 2.4), 0);
          }
          if (t + 14 < b - 2)
            s.model("Tree", "tree", "leaf", along(seg, t + 14, side, seg.half + 2.2), rng.uniform(0, 360));
        }
      });
      // Parked cars need their own runs, because they stand further out than the pavement and keep
      // a wider margin. Beside the route their middle is 5 + 3 + 1.4 = 9.4 from the centre line.
      sideRuns(seg, side, seg.half + kPavement + 1.4, kPavement + 1.2, segments, [&](double a, double b) {
        for (double t = a + 8; t < b - 4; t += rng.uniform(14, 40)) {
          s.model("ParkedCar", parkedCar(rng, true), kCarPaints[rng.below(4)],
                  along(seg, t, side, seg.half + kPavement + 1.4),
                  heading(seg.b - seg.a) + (rng.uniform(0, 1) < 0.5 ? 0 : 180));
        }
      });
    }

  // Blocks of buildings on a grid, none on a road, its pavement or its
  // parked cars, nor near a stop of the level.
  Bounds area;
  for (const Segment& seg : segments) {
    area.add(seg.a);
    area.add(seg.b);
  }
  const std::vector<P2> stops = keepOut(level);
  const Bounds grid = area.grown(70);
  static const char* const facades[] = {"facade0", "facade1", "facade2", "facade3", "facade4"};
  // Sites are 24 apart and shift by at most 2 each way, so neighbouring centres stay at least 20
  // apart. That is also the greatest width and depth, so buildings can touch but not overlap;
  // larger sizes or shifts need a wider grid.
  for (double x = grid.minX + 12; x < grid.maxX - 8; x += 24)
    for (double z = grid.minZ + 12; z < grid.maxZ - 8; z += 24) {
      const double w = rng.uniform(12, 20), d = rng.uniform(12, 20), h = rng.uniform(8, 34);
      const P2 c{x + rng.uniform(-2, 2), z + rng.uniform(-2, 2)};
      // Half the diagonal is the radius of a circle round the building, so testing the centre
      // covers the corners. A 12 by 16 building has r = 10 and must stand more than 5 + 3 + 4 + 10
      // = 22 from the route's centre line.
      const double r = 0.5 * std::sqrt(w * w + d * d);
      if (!clearOf(c, segments, kPavement + 4 + r) || !clearOfPoints(c, stops, r + 14)) continue;
      s.box("Building", facades[rng.below(5)], c, 0, 0, w, h, d);
    }
}

// ---- Offroad ----

constexpr double kTrackHalf = 3.8;

void offroad(Scenery& s, const Json& level, Random& rng) {
  const Road track{routeLine(level), kTrackHalf, false};
  const std::vector<Segment> segments = segmentsOf({track});
  const std::vector<P2> stops = keepOut(level);
  Bounds area;
  for (P2 p : track.points) area.add(p);

  // Trees, bushes and rocks over the open ground and up the hills.
  const Bounds near = area.grown(70);
  // Counts tries, not objects: a place too near the track or a stop is given up without a second
  // draw.
  for (int i = 0; i < 110; ++i) {
    const P2 p{rng.uniform(near.minX, near.maxX), rng.uniform(near.minZ, near.maxZ)};
    if (!clearOf(p, segments, 5) || !clearOfPoints(p, stops, 9)) continue;
    // The limits are cumulative: 40% pines, 30% trees, 17% bushes and 13% rocks.
    const double pick = rng.uniform(0, 1);
    if (pick < 0.4)
      s.model("Pine", "pine", "leaf", p, rng.uniform(0, 360));
    else if (pick < 0.7)
      s.model("Tree", "tree", "leaf", p, rng.uniform(0, 360));
    else if (pick < 0.87)
      s.model("Bush", "bush", "leaf", p, rng.uniform(0, 360));
    else
      s.model("Rock", "rock", "stone", p, rng.uniform(0, 360));
  }

  // Fences along the last stretch and a farm beside the finish.
  const Segment& last = segments.back();
  const double len = length(last.b - last.a);
  for (double side : {-1.0, 1.0})
    for (double t = std::max(0.0, len - 44); t < len - 2; t += 4) {
      const P2 p = along(last, t, side, kTrackHalf + 2.5);
      if (clearOf(p, segments, 2.2, &last) && clearOfPoints(p, stops, 6))
        s.model("Fence", "fence", "wood", p, heading(last.b - last.a));
    }
  const P2 dir = (last.b - last.a) * (1 / std::max(0.01, len));
  // Offsets are to the right of and beyond the finish, with negative meaning left. Arriving at
  // (20, 120) along +Z, the barn goes to (42, 128) and the house to (0, 134). Either is left out
  // if the track passes too near.
  for (const auto& [model, right, ahead] : {std::tuple{"barn", 22.0, 8.0}, std::tuple{"house", -20.0, 14.0}}) {
    const P2 p = last.b + P2{dir.z, -dir.x} * right + dir * ahead;
    if (clearOf(p, segments, 10)) s.model("Farm", model, "wood", p, heading(dir));
  }
}

// ---- Parking ----

void parking(Scenery& s, const Json& level, Random& rng) {
  Bounds area;
  for (P2 p : keepOut(level)) area.add(p);
  // Only the level's extent along z shapes the lot; its width is fixed about x = 0. Points from z
  // = 0 to 100 give a lot from -12 to 116.
  const double minZ = area.minZ - 12, maxZ = area.maxZ + 16;
  constexpr double kHalfLot = 24, kLane = 9.5, kBayDepth = 5.5, kBayWidth = 3;
  // The lot's own floor is the level's (its surface changes from level to
  // level); beyond it a meadow.
  s.box("Meadow", "meadow", {0, 150}, -0.08, 0, 400, 0.05, 400);
  for (double side : {-1.0, 1.0}) {
    // The lane's edge lines, the bays beyond them, some with a car in.
    s.box("Line", "line", {side * kLane, (minZ + maxZ) / 2}, 0, 0, 0.15, 0.025, maxZ - minZ - 4);
    // z is a bay's dividing line and the car stands half a bay further on, at z + 1.5. The
    // condition keeps room for a whole bay before the lot's end.
    for (double z = minZ + 4; z + kBayWidth < maxZ - 3; z += kBayWidth) {
      s.box("Bay", "line", {side * (kLane + 2 + kBayDepth / 2), z}, 0, 0, kBayDepth, 0.025, 0.12);
      if (rng.uniform(0, 1) < 0.45) {
        s.model("ParkedCar", parkedCar(rng, false), kCarPaints[rng.below(4)],
                {side * (kLane + 2 + kBayDepth / 2), z + kBayWidth / 2}, side * 90);
      }
    }
    s.box("Kerb", "pavement", {side * (kHalfLot + 1.5), (minZ + maxZ) / 2}, 0, 0, 3, 0.14, maxZ - minZ);
    for (double z = minZ + 6; z < maxZ; z += 22)
      s.model("Lamp", "street_light", "steel", {side * (kHalfLot + 0.6), z}, side > 0 ? -90 : 90);
    for (double z = minZ + 2; z < maxZ + 20; z += 11)
      s.model("Tree", "tree", "leaf", {side * (kHalfLot + 6 + rng.uniform(0, 3)), z}, rng.uniform(0, 360));
  }
  // The finish area marked in yellow.
  if (level.contains("finish")) {
    // Here the finish must be an object with a readable point: value() throws on a bare array, and
    // the point is used without a check.
    const Json& f = level["finish"];
    const P2 c = *pointOf(f);
    // The size is [x, y, z], so the ground plan takes its first and third numbers.
    const double sx = f.contains("size") ? f["size"][0].get<double>() : 6,
                 sz = f.contains("size") ? f["size"][2].get<double>() : 10;
    const double yaw = f.value("yaw", 0.0), rad = yaw * std::numbers::pi / 180;
    // The finish area's own right and forward directions on the ground. Yaw 90 gives ax = (0, -1)
    // and az = (1, 0), so the four lines turn with the area.
    const P2 ax{std::cos(rad), -std::sin(rad)}, az{std::sin(rad), std::cos(rad)};
    s.box("FinishLine", "finishPaint", c + ax * (sx / 2), 0, yaw, 0.25, 0.03, sz);
    s.box("FinishLine", "finishPaint", c - ax * (sx / 2), 0, yaw, 0.25, 0.03, sz);
    // Lengthened by one line width so that the end lines reach the outer edges of the side lines
    // and close the corners.
    s.box("FinishLine", "finishPaint", c + az * (sz / 2), 0, yaw, sx + 0.25, 0.03, 0.25);
    s.box("FinishLine", "finishPaint", c - az * (sz / 2), 0, yaw, sx + 0.25, 0.03, 0.25);
  }
  s.box("Mall", "facade1", {0, maxZ + 14}, 0, 0, 70, 11, 14);
  s.box("Mall", "facade3", {-50, maxZ + 10}, 0, 0, 24, 18, 14);
}

}  // namespace

// Names must match exactly. An unknown name returns false and leaves `out` as it was.
bool sceneryStyleNamed(const std::string& name, SceneryStyle& out) {
  static const std::pair<const char*, SceneryStyle> styles[] = {{"none", SceneryStyle::None},
                                                                {"city", SceneryStyle::City},
                                                                {"offroad", SceneryStyle::Offroad},
                                                                {"parking", SceneryStyle::Parking}};
  for (const auto& [n, s] : styles)
    if (name == n) {
      out = s;
      return true;
    }
  return false;
}

Terrain offroadTerrain(const Json& level, int index) {
  std::vector<Terrain::Spot> route;
  for (P2 p : routeLine(level)) route.push_back({p.x, p.z});
  std::vector<Terrain::Spot> low, flats;
  for (P2 p : keepOut(level)) low.push_back({p.x, p.z});
  // The points figures walk through are added to the low spots too, beside the places from
  // keepOut.
  for (const Json& figure : level.value("figures", Json::array()))
    for (const Json& w : figure.value("walk", Json::array()))
      if (auto p = pointOf(w)) low.push_back({p->x, p->z});
  // The finish goes into both lists, as keepOut has already put it among the low spots.
  if (auto f = pointOf(level.value("finish", Json()))) flats.push_back({f->x, f->z});
  // A level without a readable start falls back to the origin.
  const P2 start = pointOf(level.value("start", Json())).value_or(P2{});
  return Terrain(std::move(route), std::move(low), std::move(flats), {start.x, start.z}, kTrackHalf,
                 static_cast<std::uint64_t>(index));
}

Json buildScenery(SceneryStyle style, const Json& level, int index, const Terrain* terrain) {
  Scenery s(index, terrain);
  // Multiplying by 4 leaves room for the style, so level and style pairs get different seeds while
  // style values stay below 4. A fifth style would need a larger factor, which would change the
  // scenery of existing levels.
  Random rng(static_cast<std::uint64_t>(index) * 4 + static_cast<std::uint64_t>(style));
  switch (style) {
    case SceneryStyle::City:
      city(s, level, rng);
      // Stations come after the style's own objects and draw no random numbers, but they share the
      // name counter.
      stations(s, level);
      break;
    case SceneryStyle::Offroad:
      offroad(s, level, rng);
      stations(s, level);
      break;
    case SceneryStyle::Parking: parking(s, level, rng); break;
    case SceneryStyle::None: break;
  }
  return s.take();
}

// Holds each material name the scenery functions above write, so a new material there belongs here
// too. The list is built on the first call and shared by reference afterwards.
const std::vector<std::string>& sceneryMaterials() {
  static const std::vector<std::string> names{
      "road",       "asphalt", "pavement", "steel",   "leaf",    "parkedCar0",  "parkedCar1", "parkedCar2",
      "parkedCar3", "facade0", "facade1",  "facade2", "facade3", "facade4",     "track",      "hill",
      "hillDry",    "stone",   "wood",     "lot",     "line",    "finishPaint", "meadow"};
  return names;
}

}  // namespace hauler::levels
