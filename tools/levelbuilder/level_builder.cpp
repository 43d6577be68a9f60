#include "tools/levelbuilder/level_builder.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <numbers>
#include <optional>
#include <sstream>
#include <string_view>
#include <vector>

#include "tools/levelbuilder/scenery.h"

namespace hauler::levels {

namespace {

// Not derived from std::exception, so a handler for that type does not catch it; buildScene
// catches it by name.
struct BuildError {
  std::string message;
};

[[noreturn]] void fail(const std::string& message) { throw BuildError{message}; }

// Where a value sits in the input, for messages: "level 3 ('Docks'), field 'route[1]'".
class Where {
 public:
  // Indexing and dot() return extended copies, so one Where can serve several fields of the same
  // object.
  Where(std::string level, std::string field) : level_(std::move(level)), field_(std::move(field)) {}
  [[nodiscard]] Where operator[](std::size_t i) const { return {level_, field_ + "[" + std::to_string(i) + "]"}; }
  [[nodiscard]] Where dot(std::string_view key) const {
    // At the top of a level the field is empty, and joining with a dot would give ".route" instead
    // of "route".
    return {level_, field_.empty() ? std::string(key) : field_ + "." + std::string(key)};
  }
  [[noreturn]] void fail(const std::string& what) const {
    // Qualified because the member function hides the free fail() of the same name.
    hauler::levels::fail(level_ + ", field '" + field_ + "': " + what);
  }

 private:
  std::string level_, field_;
};

// Unknown keys are errors, so a misspelled optional field is reported rather than silently left at
// its default.
void checkKeys(const Json& o, std::initializer_list<std::string_view> allowed, const Where& where) {
  if (!o.is_object()) where.fail("expected an object");
  for (auto it = o.begin(); it != o.end(); ++it) {
    bool known = false;
    for (std::string_view a : allowed) known = known || it.key() == a;
    if (!known) where.dot(it.key()).fail("no such field");
  }
}

double number(const Json& v, const Where& where) {
  if (!v.is_number()) where.fail("expected a number");
  return v.get<double>();
}

// Both bounds are inclusive. The comparison is made as long long before narrowing, so a number too
// big for int is refused and not cut down into the range. A value written as 5.0 is not an integer
// to the JSON library and is refused too.
int wholeNumber(const Json& v, int low, int high, const Where& where) {
  if (!v.is_number_integer() || v.get<long long>() < low || v.get<long long>() > high)
    where.fail("expected a whole number from " + std::to_string(low) + " to " + std::to_string(high));
  return v.get<int>();
}

std::string text(const Json& v, const Where& where) {
  if (!v.is_string()) where.fail("expected text");
  return v.get<std::string>();
}

const Json& array(const Json& v, const Where& where) {
  if (!v.is_array()) where.fail("expected an array");
  return v;
}

// Rounds to hundredths so derived angles read cleanly in the scene file.
double tidy(double x) { return std::round(x * 100.0) / 100.0; }

struct Point {
  double x = 0, y = 0, z = 0;
};

// In the short form the second number is z and the height is 0: [40, 100] becomes x 40, y 0, z
// 100.
Point point(const Json& v, const Where& where) {
  if (!v.is_array() || (v.size() != 2 && v.size() != 3)) where.fail("expected [x, z] or [x, y, z]");
  for (const Json& n : v)
    if (!n.is_number()) where.fail("expected [x, z] or [x, y, z]");
  if (v.size() == 2) return {v[0].get<double>(), 0, v[1].get<double>()};
  return {v[0].get<double>(), v[1].get<double>(), v[2].get<double>()};
}

Json position(const Point& p) { return Json::array({p.x, p.y, p.z}); }

// The heading in degrees that faces from `a` to `b` (+Z forward, +X right).
double headingFrom(const Point& a, const Point& b) {
  // Points at the same place on the ground have no direction between them, so the heading is 0; a
  // difference in height does not count.
  if (a.x == b.x && a.z == b.z) return 0;
  // The x difference goes first into atan2, which makes 0 face +Z and 90 face +X. From (0, 60) to
  // (40, 100) both differences are 40, giving 45.
  return tidy(std::atan2(b.x - a.x, b.z - a.z) * 180.0 / std::numbers::pi);
}

Json size3(const Json& v, const Where& where) {
  if (!v.is_array() || v.size() != 3) where.fail("expected [x, y, z] sizes");
  for (const Json& n : v)
    if (!n.is_number() || n.get<double>() <= 0) where.fail("expected [x, y, z] sizes above 0");
  return v;
}

// A placed thing of a level: {"at": point, "yaw": degrees, "size": [x, y, z]}
// plus the keys a kind allows.
struct Placed {
  // `size` stays null when the input gives none, and callers then put in their own default.
  // `hasYaw` tells a given yaw of 0 from a missing one, which volume() replaces with a derived
  // heading.
  Point at;
  double yaw = 0;
  bool hasYaw = false;
  Json size;
};

// The extra keys are merely allowed here; each caller reads and checks them itself from the same
// JSON value.
Placed placed(const Json& v, std::initializer_list<std::string_view> extraKeys, const Where& where) {
  std::vector<std::string_view> keys{"at", "yaw", "size"};
  keys.insert(keys.end(), extraKeys.begin(), extraKeys.end());
  if (!v.is_object()) where.fail("expected an object with 'at'");
  for (auto it = v.begin(); it != v.end(); ++it) {
    bool known = false;
    for (std::string_view k : keys) known = known || it.key() == k;
    if (!known) where.dot(it.key()).fail("no such field");
  }
  if (!v.contains("at")) where.dot("at").fail("is missing");
  Placed p;
  p.at = point(v["at"], where.dot("at"));
  if (v.contains("yaw")) {
    p.yaw = number(v["yaw"], where.dot("yaw"));
    p.hasYaw = true;
  }
  if (v.contains("size")) p.size = size3(v["size"], where.dot("size"));
  return p;
}

// The list of choices grows while comparing and is used only when none matched. No return follows
// because fail() does not return.
std::string oneOf(const Json& v, std::initializer_list<std::string_view> choices, const Where& where) {
  const std::string t = text(v, where);
  std::string list;
  for (std::string_view c : choices) {
    if (t == c) return t;
    list += (list.empty() ? "" : ", ") + std::string("\"") + std::string(c) + "\"";
  }
  where.fail("expected one of " + list);
}

Json boxCollider(const Json& size, bool trigger) {
  Json fields = Json::object();
  if (trigger) fields["isTrigger"] = true;
  fields["size"] = size;
  return Json{{"type", "BoxCollider"}, {"fields", fields}};
}

// ---- Solid things standing on the ground ----
// A solid thing's origin is its ground point; its collider rises from there
// to its full height, so that a truck's bumper meets it.

Json standingBox(const Json& size) {
  // The centre is raised by half the height so that the box starts at the ground: a height of 1.5
  // puts it at 0.75.
  const double height = size[1].get<double>();
  return Json{{"type", "BoxCollider"}, {"fields", {{"size", size}, {"center", Json::array({0, tidy(height / 2), 0})}}}};
}

constexpr double kWalkerRadius = 0.4, kWalkerHeight = 1.8;

Json standingCapsule() {
  return Json{
      {"type", "CapsuleCollider"},
      {"fields",
       {{"radius", kWalkerRadius}, {"height", kWalkerHeight}, {"center", Json::array({0, kWalkerHeight / 2, 0})}}}};
}

// The look a kind gives a solid thing ("Body" children without a place of
// their own) takes its collider's size and stands on the ground with it.
void fitBodyToSize(Json& object, const Json& size) {
  // The "Body" children come from the template, so Kinds::apply has to run before this. A child
  // that has a position or a scale of its own keeps it.
  if (!object.contains("children")) return;
  for (Json& child : object["children"])
    if (child.value("name", "") == "Body" && !child.contains("position") && !child.contains("scale")) {
      child["position"] = Json::array({0, tidy(size[1].get<double>() / 2), 0});
      child["scale"] = size;
    }
}

// Raises a generated object placed in the level onto the terrain: its height
// becomes height above the ground there. Groups without a place of their own
// (the route, a walker's waypoints) hold placed objects.
// The arrows on the way to a finish ("Way<k>", in the finish's frame) lie
// on the ground under each of them.
void standOn(const Terrain& terrain, Json& object) {
  if (object.contains("position")) {
    Json& p = object["position"];
    const double x = p[0].get<double>(), z = p[2].get<double>();
    const double ground = terrain.heightAt(x, z);
    p[1] = tidy(p[1].get<double>() + ground);
    const double yaw = object.contains("rotation") ? object["rotation"][1].get<double>() * std::numbers::pi / 180 : 0;
    if (object.contains("children"))
      for (Json& child : object["children"]) {
        if (child.value("name", "").rfind("Way", 0) != 0 || !child.contains("position")) continue;
        Json& c = child["position"];
        const double lx = c[0].get<double>(), lz = c[2].get<double>();
        const double wx = x + lx * std::cos(yaw) + lz * std::sin(yaw), wz = z - lx * std::sin(yaw) + lz * std::cos(yaw);
        c[1] = tidy(c[1].get<double>() + terrain.heightAt(wx, wz) - ground);
      }
    return;
  }
  if (object.contains("children"))
    for (Json& child : object["children"]) standOn(terrain, child);
}

// The per-kind extras of the template, merged into generated objects.
class Kinds {
 public:
  // Null when the template has no kinds, and apply() then does nothing. The pointer leads into the
  // caller's template, which must outlive this object.
  explicit Kinds(const Json* kinds) : kinds_(kinds) {}

  void apply(std::string_view kind, Json& object) const {
    if (!has(kind)) return;
    auto it = kinds_->find(std::string(kind));
    if (it == kinds_->end()) return;
    for (auto k = it->begin(); k != it->end(); ++k) {
      if (k.key() == "components" || k.key() == "children") {
        Json& list = object[k.key()];
        if (!list.is_array()) list = Json::array();
        for (const Json& e : *k) list.push_back(e);
      } else if (!object.contains(k.key())) {
        object[k.key()] = *k;
      }
    }
  }

  [[nodiscard]] bool has(std::string_view kind) const { return kinds_ && kinds_->contains(std::string(kind)); }

  static void check(const Json& kinds) {
    static constexpr std::string_view known[] = {"checkpoint",  "gate",      "turn",         "pump",      "finish",
                                                 "hitch",       "hitchArea", "coin",         "car",       "obstacle",
                                                 "hitchTanker", "start",     "finishCam",    "driver",    "worker",
                                                 "gateKeeper",  "figure",    "refuelProp",   "pumpScene", "finishArea",
                                                 "finishWay",   "carPark",   "passengerCar", "passenger", "animal"};
    if (!kinds.is_object()) fail("template: 'kinds' must be an object");
    for (auto it = kinds.begin(); it != kinds.end(); ++it) {
      bool ok = false;
      for (std::string_view k : known) ok = ok || it.key() == k;
      if (!ok) fail("template: kinds: no such kind '" + it.key() + "'");
      if (!it->is_object()) fail("template: kinds '" + it.key() + "' must be an object");
      for (auto k = it->begin(); k != it->end(); ++k)
        if (k.key() != "components" && k.key() != "children" && k.key() != "scale" && k.key() != "active")
          fail("template: kinds '" + it.key() + "': unknown key '" + k.key() + "'");
    }
  }

 private:
  const Json* kinds_;
};

// Collected over the whole level set. For missions, routeIds, instructions, minutes, seconds,
// cams, drivers, workers and gateKeepers gain exactly one entry per level, so a level's number
// indexes them all. Traffic is one flat list over the levels, and pumps hold entries only for
// levels that show one.
struct Generated {
  Json levels = Json::array();
  Json levelIds = Json::array();
  Json routeIds = Json::array();
  Json instructions = Json::array();
  Json minutes = Json::array();
  Json seconds = Json::array();
  Json traffic = Json::array();
  Json cams = Json::array();
  Json drivers = Json::array();
  Json workers = Json::array();
  Json gateKeepers = Json::array();
  std::vector<std::pair<int, std::string>> pumps;  // pump number, object id
};

class LevelWriter {
 public:
  LevelWriter(int index, const Json& level, bool mission, SceneryStyle scenery, const Kinds& kinds, Generated& out)
      : index_(index),
        level_(level),
        mission_(mission),
        scenery_(scenery),
        kinds_(kinds),
        out_(out),
        id_("level" + std::to_string(index)) {
    std::string label = "level " + std::to_string(index);
    if (level.is_object() && level.contains("name") && level["name"].is_string())
      label += " ('" + level["name"].get<std::string>() + "')";
    label_ = label;
  }

  void write() {
    if (!level_.is_object()) fail(label_ + ": expected an object");
    if (mission_)
      checkKeys(level_,
                {"name", "instruction", "minutes", "seconds", "start", "route", "gates", "turns", "hitch", "finish",
                 "traffic", "figures", "passengers", "coins", "objects"},
                Where(label_, ""));
    else
      checkKeys(level_, {"name", "start", "walk", "obstacles", "finish", "coins", "objects"}, Where(label_, ""));

    object_ = Json{{"name", "Level" + std::to_string(index_)}, {"id", id_}, {"active", false}};
    children_ = Json::array();
    writeStart();
    if (mission_)
      writeMission();
    else
      writeParking();
    writeCoins();
    std::optional<Terrain> terrain;
    if (scenery_ == SceneryStyle::Offroad) {
      terrain.emplace(offroadTerrain(level_, index_));
      for (Json& child : children_) standOn(*terrain, child);
      children_.push_back(terrain->object(kTerrainMaterial, kTrackMaterial));
    }
    if (level_.contains("objects"))
      for (const Json& o : array(level_["objects"], field("objects"))) children_.push_back(o);
    if (scenery_ != SceneryStyle::None)
      children_.push_back(buildScenery(scenery_, level_, index_, terrain ? &*terrain : nullptr));
    object_["children"] = children_;
    out_.levels.push_back(object_);
    out_.levelIds.push_back(id_);
  }

 private:
  [[nodiscard]] Where field(std::string_view name) const { return {label_, std::string(name)}; }

  const Json& required(std::string_view name) const {
    if (!level_.contains(std::string(name))) field(name).fail("is missing");
    return level_[std::string(name)];
  }

  // The returned reference points into children_ and is good only until the next element is added
  // there. Every call also records the kind at the same index in pendingKind_, so until
  // finishKinds() has run, children_ may grow through add() alone; a direct push_back would hand
  // later objects the wrong extras.
  Json& add(std::string_view kind, std::string name, const Point& at, double yaw, std::string tag = {}) {
    Json o{{"name", std::move(name)}};
    if (!tag.empty()) o["tag"] = std::move(tag);
    o["position"] = position(at);
    if (yaw != 0) o["rotation"] = Json::array({0, yaw, 0});
    o["components"] = Json::array();
    children_.push_back(std::move(o));
    pendingKind_.emplace_back(kind);
    return children_.back();
  }

  // Template extras go last so generated components come first.
  void finishKinds() {
    for (std::size_t i = 0; i < pendingKind_.size(); ++i) {
      Json& o = children_[i];
      kinds_.apply(pendingKind_[i], o);
      // add() gives each object a components list to fill; one that is still empty after the
      // extras is dropped from the output.
      if (o["components"].empty()) o.erase("components");
    }
  }

  void writeStart() {
    const Placed s = placed(required("start"), {}, field("start"));
    start_ = s.at;
    add("start", "StartingPoint", s.at, s.yaw, "StartingPoint");
    // A level that starts on foot: where the driver stands, away from his truck.
    if (level_.contains("walk")) {
      const Placed w = placed(level_["walk"], {}, field("walk"));
      add("walkStart", "WalkStart", w.at, w.yaw);
    }
  }

  // A trigger volume facing its heading (given, or the way the truck comes from).
  void volume(std::string_view kind, const std::string& name, const std::string& tag, const Placed& p, const Json& size,
              const Point& from) {
    // A given yaw wins, even 0. Otherwise the volume faces along the line from `from` to its own
    // place.
    const double yaw = p.hasYaw ? p.yaw : headingFrom(from, p.at);
    Json& o = add(kind, name, p.at, yaw, tag);
    o["components"].push_back(boxCollider(p.size.is_null() ? size : p.size, true));
  }

  void writeMission() {
    out_.instructions.push_back(text(required("instruction"), field("instruction")));
    out_.minutes.push_back(wholeNumber(required("minutes"), 0, 59, field("minutes")));
    out_.seconds.push_back(wholeNumber(required("seconds"), 0, 59, field("seconds")));
    if (out_.minutes.back() == 0 && out_.seconds.back() == 0) field("seconds").fail("the countdown must be above 0");
    writeRoute();
    writeGates();
    writeTurns();
    writeHitch();
    if (hasHitchArea_ && !level_.contains("hitch")) field("hitch").fail("is missing for the \"PC1\" stop on the route");
    chain_.push_back(children_.size());
    writeFinish({"Finish", "F1", "Finish2", "Finish3"}, {10, 5, 14});
    finishKinds();
    std::sort(chain_.begin(), chain_.end());
    groupRoute();
    writeFinishScene();
    writePumpScene();
    writeFuelStation();
    writeTraffic();
    writeFigures();
    writePassengers();
  }

  void writeParking() {
    const Json& obstacles = array(required("obstacles"), field("obstacles"));
    for (std::size_t i = 0; i < obstacles.size(); ++i) {
      const Placed p = placed(obstacles[i], {}, field("obstacles")[i]);
      if (p.size.is_null()) field("obstacles")[i].dot("size").fail("is missing");
      Json& o = add("obstacle", "Obstacle" + std::to_string(i), p.at, p.yaw, "obstacles");
      o["components"].push_back(standingBox(p.size));
      obstacleSizes_.push_back(p.size);
    }
    writeFinish({"Finish"}, {6, 4, 10});
    finishKinds();
    // Child 0 is the start, so obstacle i is child i + 1. This waits for finishKinds(), which
    // brings in the bodies to be fitted.
    for (std::size_t i = 0; i < obstacleSizes_.size(); ++i) fitBodyToSize(children_[i + 1], obstacleSizes_[i]);
  }

  // The route is the chain of stops that route guidance shows one at a time:
  // checkpoints, pump stops ("Fin") and the hitching area ("PC1"), in the
  // order they are met, and the finish last. Stops are points (checkpoints)
  // or {"at", "yaw", "size", "stop"}.
  void writeRoute() {
    const Json& route = array(required("route"), field("route"));
    if (route.empty()) field("route").fail("needs at least one stop");
    Point from = start_;
    for (std::size_t i = 0; i < route.size(); ++i) {
      const Where w = field("route")[i];
      Placed p;
      std::string tag = "CheckPoint";
      if (route[i].is_object()) {
        p = placed(route[i], {"stop"}, w);
        if (route[i].contains("stop")) tag = oneOf(route[i]["stop"], {"CheckPoint", "Fin", "PC1"}, w.dot("stop"));
      } else {
        p.at = point(route[i], w);
      }
      // Once set it stays set, whichever stop of the route is the hitching area.
      hasHitchArea_ = hasHitchArea_ || tag == "PC1";
      const auto& [kind, name, size] = stopLook(tag);
      // Taken before volume() adds the stop, so it is the stop's own index.
      chain_.push_back(children_.size());
      volume(kind, name + std::to_string(i), tag, p, size, from);
      // Each stop becomes the origin of the next one's heading. With a start at (0, 0) and stops
      // at [0, 60] and [40, 100], the headings are 0 and 45.
      from = p.at;
    }
    lastRoutePoint_ = from;
  }

  struct StopLook {
    std::string_view kind;
    std::string name;
    Json size;
  };
  // The size is a default that a stop's own "size" replaces. An unlisted tag gets the checkpoint's
  // look, but oneOf() has already limited the tags to three.
  static StopLook stopLook(const std::string& tag) {
    if (tag == "Fin") return {"pump", "Pump", Json::array({8, 5, 12})};
    if (tag == "PC1") return {"hitchArea", "HitchArea", Json::array({5, 5, 16})};
    return {"checkpoint", "CheckPoint", Json::array({14, 5, 2})};
  }

  // Moves the chain's stops, in route order, into the level's "Route" group,
  // every stop but the first hidden until route guidance shows it.
  void groupRoute() {
    Json group{{"name", "Route"}, {"id", id_ + "route"}, {"children", Json::array()}};
    for (std::size_t k = 0; k < chain_.size(); ++k) {
      Json stop = children_[chain_[k]];
      if (k > 0) stop["active"] = false;
      group["children"].push_back(std::move(stop));
    }
    // Erased from the highest index down so that the remaining indices stay valid. With the start
    // at 0, stops at 1 and 2, a gate at 3 and the finish at 4, the erasures are 4, 2, 1, and the
    // start and the gate remain.
    for (auto it = chain_.rbegin(); it != chain_.rend(); ++it) children_.erase(*it);
    children_.push_back(std::move(group));
    out_.routeIds.push_back(id_ + "route");
  }

  // Gates open as the truck comes; the first gate with a "keeper" point gets
  // the level's gate keeper, who salutes.
  void writeGates() {
    // Stays null when no gate has a keeper and is pushed all the same, which keeps gateKeepers in
    // step with the level numbers.
    Json keeper = nullptr;
    if (level_.contains("gates")) {
      const Json& list = array(level_["gates"], field("gates"));
      for (std::size_t i = 0; i < list.size(); ++i) {
        const Placed p = placed(list[i], {"keeper"}, field("gates")[i]);
        volume("gate", "Gate" + std::to_string(i), "OpenGate", p, Json::array({12, 5, 2}), lastRoutePoint_);
        if (list[i].contains("keeper") && keeper.is_null()) {
          const Point at = point(list[i]["keeper"], field("gates")[i].dot("keeper"));
          // The keeper faces its gate. The id is set on the returned reference at once, before
          // another add() can invalidate it.
          add("gateKeeper", "GateKeeper", at, headingFrom(at, p.at))["id"] = id_ + "keeper";
          keeper = id_ + "keeper";
        }
      }
    }
    out_.gateKeepers.push_back(keeper);
  }

  void writeTurns() {
    if (!level_.contains("turns")) return;
    const Json& list = array(level_["turns"], field("turns"));
    for (std::size_t i = 0; i < list.size(); ++i) {
      const Where w = field("turns")[i];
      const Placed p = placed(list[i], {"turn"}, w);
      // placed() merely allows the key, so its absence has to be caught here, before it is read.
      if (!list[i].contains("turn")) w.dot("turn").fail("is missing");
      const std::string tag = oneOf(list[i]["turn"], {"Left", "Right", "ContinueStraight"}, w.dot("turn"));
      volume("turn", "Turn" + std::to_string(i), tag, p, Json::array({14, 5, 2}), lastRoutePoint_);
    }
  }

  void writeHitch() {
    if (!level_.contains("hitch")) return;
    const Where w = field("hitch");
    const Placed p = placed(level_["hitch"], {"load"}, w);
    if (!level_["hitch"].contains("load")) w.dot("load").fail("is missing");
    if (!hasHitchArea_) field("route").fail("a level with a hitch needs a \"PC1\" stop on its route");
    const std::string load = oneOf(level_["hitch"]["load"], {"trailer", "tanker"}, w.dot("load"));
    // A tanker takes its own look where the template gives one.
    const std::string_view kind = load == "tanker" && kinds_.has("hitchTanker") ? "hitchTanker" : "hitch";
    Json& loose = add(kind, load == "trailer" ? "LooseTrailer" : "LooseTanker", p.at, p.yaw,
                      load == "trailer" ? "Pick1" : "Pick");
    // A trigger: the hitch measures the alignment while the truck drives into it.
    loose["components"].push_back(boxCollider(p.size.is_null() ? Json::array({3, 4, 12}) : p.size, true));
  }

  // The caller passes the tags its kind of level accepts and the default size. Parking levels
  // allow "Finish" alone, so a "pump" there is refused by the test for "Finish2".
  void writeFinish(std::initializer_list<std::string_view> tags, std::initializer_list<double> size) {
    const Where w = field("finish");
    const Placed p = placed(required("finish"), {"tag", "pump"}, w);
    std::string tag = "Finish";
    if (level_["finish"].contains("tag")) tag = oneOf(level_["finish"]["tag"], tags, w.dot("tag"));
    if (level_["finish"].contains("pump")) {
      if (tag != "Finish2") w.dot("pump").fail("is for a pump delivery (\"Finish2\") only");
      pump_ = wholeNumber(level_["finish"]["pump"], 0, 9, w.dot("pump"));
    }
    volume("finish", "Finish", tag, p, Json(size), lastRoutePoint_);
    finish_ = p.at;
    finishTag_ = tag;
    // The same rule as in volume(), repeated because the later scenes need the heading as a
    // number. The two must agree, or the props and arrows would not line up with the finish.
    finishYaw_ = p.hasYaw ? p.yaw : headingFrom(lastRoutePoint_, p.at);
    // Must follow the three assignments above, since markFinish() works through inFinishFrame(),
    // which reads finish_ and finishYaw_.
    if (mission_) markFinish(children_.back(), p.size.is_null() ? Json(size) : p.size);
  }

  // ---- The finish shows, and so does the way to it ----
  // A mission finish is a trigger volume, shown after the last stop: its
  // children (shown with it) are the area on the ground and arrows every
  // kWayStep metres from the last stop, so that the way there reads at a glance.
  static constexpr double kWayStep = 10;

  // `at` in the finish's own frame.
  [[nodiscard]] Point inFinishFrame(const Point& at) const {
    // Undoes the finish's rotation, the reverse of besideFinish() on the ground. For a finish at
    // (80, 100) with yaw 90, a last stop at (40, 100) comes out as (0, -40), that is 40 m straight
    // behind.
    const double yaw = finishYaw_ * std::numbers::pi / 180.0;
    const double dx = at.x - finish_.x, dz = at.z - finish_.z;
    return {tidy(dx * std::cos(yaw) - dz * std::sin(yaw)), 0, tidy(dx * std::sin(yaw) + dz * std::cos(yaw))};
  }

  void markFinish(Json& finish, const Json& size) {
    Json children = Json::array();
    Json area{
        {"name", "Area"}, {"position", Json::array({0, 0.03, 0})}, {"scale", Json::array({size[0], 0.05, size[2]})}};
    kinds_.apply("finishArea", area);
    children.push_back(std::move(area));
    const Point from = inFinishFrame(lastRoutePoint_);
    const double length = std::hypot(from.x, from.z);
    const double heading = headingFrom(from, {});
    int k = 0;
    for (double d = kWayStep; d < length - kWayStep / 2; d += kWayStep, ++k) {
      const double t = d / length;
      Json way{{"name", "Way" + std::to_string(k)},
               {"position", Json::array({tidy(from.x * (1 - t)), 0.05, tidy(from.z * (1 - t))})},
               {"rotation", Json::array({0, heading, 0})}};
      kinds_.apply("finishWay", way);
      children.push_back(std::move(way));
    }
    Json& list = finish["children"];
    if (!list.is_array()) list = Json::array();
    for (Json& c : children) list.push_back(std::move(c));
  }

  // A point `ahead` metres along the finish's heading and `right` to its side.
  [[nodiscard]] Point besideFinish(double right, double ahead) const {
    // With yaw 90 the finish faces +X and its right is -Z: for a finish at (80, 100), 40 ahead is
    // (120, 100) and 2.5 to the right is (80, 97.5).
    const double yaw = finishYaw_ * std::numbers::pi / 180.0;
    return {tidy(finish_.x + right * std::cos(yaw) + ahead * std::sin(yaw)), finish_.y,
            tidy(finish_.z - right * std::sin(yaw) + ahead * std::cos(yaw))};
  }

  // A fuel stop ("F1") and a refuelling scene ("Finish3") park the truck on
  // the level's own fuel point, in the finish, facing the way it came in. The
  // refuelling scene also has its eight props beside the truck (ids
  // "level<i>prop<k>") and the point the truck drives off to afterwards
  // ("level<i>driveoff"), which the template hands to the run manager and the
  // trucks' scripted drive.
  void writeFuelStation() {
    if (finishTag_ != "F1" && finishTag_ != "Finish3") return;
    children_.push_back(Json{{"name", "FuelPoint"},
                             {"id", id_ + "fuelpoint"},
                             {"tag", "FuelingPoint"},
                             {"position", position(finish_)},
                             {"rotation", Json::array({0, finishYaw_, 0})}});
    if (finishTag_ != "Finish3") return;
    Json props = Json::array();
    for (int k = 0; k < 8; ++k) {
      Json prop{{"name", "Prop" + std::to_string(k)},
                {"id", id_ + "prop" + std::to_string(k)},
                {"active", false},
                {"position", position(besideFinish(k < 2 ? 2.5 : 5.0, k < 2 ? 1.5 * k : 2.0 * (k - 4)))},
                {"rotation", Json::array({0, finishYaw_, 0})}};
      kinds_.apply("refuelProp", prop);
      props.push_back(std::move(prop));
    }
    children_.push_back(Json{{"name", "RefuelProps"}, {"children", std::move(props)}});
    children_.push_back(
        Json{{"name", "DriveOff"}, {"id", id_ + "driveoff"}, {"position", position(besideFinish(0, 40))}});
  }

  // The closing scene of a mission level: its camera looking at the finish
  // and the truck driver and worker who meet there, hidden until it plays.
  void writeFinishScene() {
    const Point cam{finish_.x + 12, finish_.y + 6, finish_.z - 12};
    const std::string base = id_;
    struct Figure {
      std::string_view kind;
      std::string name, id;
      Point at;
      double yaw;
      Json* list;
    };
    const Figure figures[] = {
        {"finishCam", "FinishCam", base + "cam", cam, headingFrom(cam, finish_), &out_.cams},
        {"driver", "Driver", base + "driver", {finish_.x + 4, finish_.y, finish_.z}, -90, &out_.drivers},
        {"worker", "Worker", base + "worker", {finish_.x + 6, finish_.y, finish_.z + 2}, -90, &out_.workers}};
    for (const Figure& f : figures) {
      Json o{{"name", f.name},
             {"id", f.id},
             {"active", false},
             {"position", position(f.at)},
             {"rotation", Json::array({0, f.yaw, 0})}};
      kinds_.apply(f.kind, o);
      children_.push_back(std::move(o));
      f.list->push_back(f.id);
    }
  }

  // A pump delivery ("Finish2" with "pump": k) shows pump k ("pump<k>", the
  // run manager's C_2[k]) at the finish: the pump beside the truck and its
  // own camera framing both, since the chase camera is off while it plays.
  void writePumpScene() {
    if (pump_ < 0) return;
    const std::string id = "pump" + std::to_string(pump_);
    for (const auto& [k, other] : out_.pumps)
      if (k == pump_)
        field("finish").dot("pump").fail("pump " + std::to_string(k) + " is already shown by another level");
    Json cam{{"name", "PumpCam"},
             {"position", Json::array({-9, 5, -11})},
             {"rotation", Json::array({0, headingFrom({-9, 0, -11}, {0, 0, 0}), 0})},
             {"components", Json::array({Json{{"type", "Camera"}}})}};
    Json o{{"name", "Pump" + std::to_string(pump_)},
           {"id", id},
           {"active", false},
           {"position", position(finish_)},
           {"rotation", Json::array({0, finishYaw_, 0})},
           {"children", Json::array({std::move(cam)})}};
    kinds_.apply("pumpScene", o);
    children_.push_back(std::move(o));
    out_.pumps.emplace_back(pump_, id);
  }

  void writeCoins() {
    if (!level_.contains("coins")) return;
    const Json& coins = array(level_["coins"], field("coins"));
    for (std::size_t i = 0; i < coins.size(); ++i) {
      Json o{{"name", "Coin" + std::to_string(i)},
             {"tag", "dollar"},
             {"position", position(point(coins[i], field("coins")[i]))},
             {"components",
              Json::array({Json{{"type", "SphereCollider"}, {"fields", {{"isTrigger", true}, {"radius", 1.5}}}}})}};
      kinds_.apply("coin", o);
      children_.push_back(std::move(o));
    }
  }

  // Animals and people beside the road: struck, they end the level offroad.
  // A walker ("Pi1") is a person following his own loop of waypoints with a
  // capsule body; the others are animals standing with a box.
  void writeFigures() {
    if (!level_.contains("figures")) return;
    const Json& figures = array(level_["figures"], field("figures"));
    for (std::size_t i = 0; i < figures.size(); ++i) {
      const Where w = field("figures")[i];
      const Placed p = placed(figures[i], {"tag", "walk"}, w);
      if (!figures[i].contains("tag")) w.dot("tag").fail("is missing");
      const std::string tag = oneOf(figures[i]["tag"], {"Death", "Die", "D1", "Pi1"}, w.dot("tag"));
      const bool walker = tag == "Pi1";
      if (walker != figures[i].contains("walk"))
        w.dot("walk").fail(walker ? "is missing for a walker" : "is for walkers (\"Pi1\") only");
      const std::string figureId = id_ + "figure" + std::to_string(i);
      Json o{{"name", "Figure" + std::to_string(i)}, {"id", figureId}, {"tag", tag}, {"position", position(p.at)}};
      if (p.yaw != 0) o["rotation"] = Json::array({0, p.yaw, 0});
      Json components = Json::array({Json{{"type", "AnimParams"}}});
      if (walker) {
        components.push_back(standingCapsule());
        components.push_back(
            Json{{"type", "PathMover"},
                 {"fields",
                  {{"waypoints", walkPath(i, figures[i]["walk"], w.dot("walk"))}, {"speed", 1.5}, {"loop", true}}}});
      } else {
        components.push_back(standingBox(p.size.is_null() ? Json::array({1, 1.5, 2}) : p.size));
      }
      o["components"] = std::move(components);
      // Walkers are people; those standing with a box are animals.
      kinds_.apply(walker ? "figure" : "animal", o);
      children_.push_back(std::move(o));
    }
  }

  // A passenger stop: a car park deck beside the road with a parked car on
  // it and a passenger who walks to the car's door and gets in. A boarded
  // passenger rides at a fixed world height (man's seat height), so the deck
  // stands just under it. The car keeps child 1 for its animated door, as the
  // passenger sets it going; the boarding point ("malepoint") rides on the
  // car's body, so it meets the passenger walking without a body of his own.
  static constexpr double kSeatHeight = 20.25, kDeckHeight = 19.85;

  void writePassengers() {
    if (!level_.contains("passengers")) return;
    const Json& stops = array(level_["passengers"], field("passengers"));
    for (std::size_t i = 0; i < stops.size(); ++i) {
      const Where w = field("passengers")[i];
      const Placed p = placed(stops[i], {}, w);
      const std::string n = std::to_string(i);
      const std::string carId = id_ + "passengerCar" + n;
      auto local = [](double x, double y, double z) { return Json::array({x, y, z}); };

      Json deck{{"name", "CarPark"},
                {"position", local(0, kDeckHeight / 2, 0)},
                {"scale", local(16, kDeckHeight, 20)},
                {"components", Json::array({Json{{"type", "BoxCollider"}}})}};
      kinds_.apply("carPark", deck);

      Json boarding{
          {"name", "BoardingPoint"},
          {"tag", "malepoint"},
          {"position", local(1.6, 0, 0)},
          {"components",
           Json::array(
               {Json{{"type", "BoxCollider"},
                     {"fields", {{"isTrigger", true}, {"size", local(1.2, 2, 1.6)}, {"center", local(0, 1, 0)}}}}})}};
      Json car{
          {"name", "Car"},
          {"id", carId},
          {"position", local(0, kDeckHeight, 2)},
          {"components", Json::array({Json{{"type", "PhysicsBody"}, {"fields", {{"mass", 1200}, {"kinematic", true}}}},
                                      standingBox(local(2, 1.5, 4.4))})},
          {"children", Json::array({boarding})}};
      kinds_.apply("passengerCar", car);

      const std::string walkId = id_ + "passenger" + n + "w";
      Json route{{"name", "PassengerRoute"},
                 {"children",
                  Json::array({Json{{"name", "W0"}, {"id", walkId + "0"}, {"position", local(3, kDeckHeight, 2)}},
                               Json{{"name", "W1"}, {"id", walkId + "1"}, {"position", local(1.1, kSeatHeight, 2)}}})}};
      Json man{
          {"name", "Passenger"},
          {"position", local(8, kDeckHeight, 6)},
          {"components",
           Json::array(
               {Json{{"type", "AnimParams"}}, standingBox(local(0.6, 1.8, 0.6)),
                Json{{"type", "PathMover"},
                     {"fields",
                      {{"waypoints", Json::array({walkId + "0", walkId + "1"})}, {"speed", 1.2}, {"loop", false}}}},
                Json{{"type", "man"}, {"fields", {{"Car", carId}}}}})}};
      kinds_.apply("passenger", man);

      Json stop{{"name", "PassengerStop" + n}, {"position", position(p.at)}};
      if (p.yaw != 0) stop["rotation"] = Json::array({0, p.yaw, 0});
      stop["children"] = Json::array({std::move(deck), std::move(car), std::move(route), std::move(man)});
      children_.push_back(std::move(stop));
    }
  }

  // The waypoints of walker i, beside it; returns their ids.
  Json walkPath(std::size_t i, const Json& walk, const Where& w) {
    if (array(walk, w).size() < 2) w.fail("needs at least two points");
    Json points = Json::array(), ids = Json::array();
    for (std::size_t k = 0; k < walk.size(); ++k) {
      const std::string wid = id_ + "figure" + std::to_string(i) + "w" + std::to_string(k);
      points.push_back(
          Json{{"name", "W" + std::to_string(k)}, {"id", wid}, {"position", position(point(walk[k], w[k]))}});
      ids.push_back(wid);
    }
    children_.push_back(Json{{"name", "FigureRoute" + std::to_string(i)}, {"children", std::move(points)}});
    return ids;
  }

  // City traffic: each car drives its own loop of waypoints, kept beside the
  // car so the waypoints do not move with it.
  void writeTraffic() {
    if (!level_.contains("traffic")) return;
    const Json& cars = array(level_["traffic"], field("traffic"));
    for (std::size_t i = 0; i < cars.size(); ++i) {
      const Where w = field("traffic")[i];
      checkKeys(cars[i], {"route", "speed"}, w);
      if (!cars[i].contains("route")) w.dot("route").fail("is missing");
      const Json& route = array(cars[i]["route"], w.dot("route"));
      if (route.size() < 2) w.dot("route").fail("needs at least two points");
      const double speed = cars[i].contains("speed") ? number(cars[i]["speed"], w.dot("speed")) : 8.0;
      if (speed <= 0) w.dot("speed").fail("expected a speed above 0");
      const std::string carId = id_ + "car" + std::to_string(i);
      Json path{{"name", "TrafficRoute" + std::to_string(i)}};
      Json points = Json::array();
      Json waypointIds = Json::array();
      for (std::size_t k = 0; k < route.size(); ++k) {
        const std::string wid = carId + "w" + std::to_string(k);
        points.push_back(Json{{"name", "W" + std::to_string(k)},
                              {"id", wid},
                              {"position", position(point(route[k], w.dot("route")[k]))}});
        waypointIds.push_back(wid);
      }
      path["children"] = std::move(points);
      children_.push_back(std::move(path));
      const Point first = point(route[0], w.dot("route")[0]);
      Json car{{"name", "Car" + std::to_string(i)},
               {"id", carId},
               {"position", position(first)},
               {"rotation", Json::array({0, headingFrom(first, point(route[1], w.dot("route")[1])), 0})},
               {"components",
                Json::array({Json{{"type", "PathMover"},
                                  {"fields", {{"waypoints", waypointIds}, {"speed", speed}, {"loop", true}}}}})}};
      kinds_.apply("car", car);
      const CarLook look = trafficCar(i);
      for (Json& c : car["components"])
        if (c.value("type", "") == "MeshRenderer") {
          c["fields"]["model"] = look.model;
          c["fields"]["material"] = look.material;
        }
      children_.push_back(std::move(car));
      out_.traffic.push_back(carId);
    }
  }

  int index_;
  const Json& level_;
  bool mission_;
  SceneryStyle scenery_;
  const Kinds& kinds_;
  Generated& out_;
  std::string id_, label_;
  Json object_, children_;
  // Entry i is the kind of children_[i]; this holds until finishKinds() has run.
  std::vector<std::string> pendingKind_;
  std::vector<Json> obstacleSizes_;  // of the parking obstacles, children 1.. in order
  Point start_, lastRoutePoint_, finish_;
  std::string finishTag_;
  double finishYaw_ = 0;
  std::vector<std::size_t> chain_;  // indices in children_ of the route's stops
  bool hasHitchArea_ = false;
  int pump_ = -1;  // the pump a pump delivery shows; -1: none
};

// Replaces the template's placeholders with the generated parts and expands
// its repeats.
class Filler {
 public:
  explicit Filler(const Generated& g) : g_(g) {
    // "$pumps": the pump ids by pump number, which must run 0, 1, 2, ...
    std::vector<std::pair<int, std::string>> pumps = g.pumps;
    // Levels may show pumps in any order, so the copy is sorted before the check. Pumps 0 and 2
    // fail with "no level shows pump 1". Two levels with the same number cannot get this far, as
    // writePumpScene() refuses them.
    std::sort(pumps.begin(), pumps.end());
    for (std::size_t k = 0; k < pumps.size(); ++k) {
      if (pumps[k].first != static_cast<int>(k)) fail("levels: no level shows pump " + std::to_string(k));
      pumpIds_.push_back(pumps[k].second);
    }
  }

  // Returns a filled copy and leaves the template alone. "$generate" and "$repeat" count only as
  // elements of an array, because they stand for several elements; "$number" works wherever a
  // value does. Object keys are copied unchanged.
  Json fill(const Json& v, const std::string& where) {
    if (v.is_string()) return text(v.get<std::string>(), where);
    if (v.is_array()) {
      Json out = Json::array();
      for (const Json& e : v) {
        if (e.is_object() && e.contains("$generate")) {
          // Generated levels are inserted as they are, without being filled, so a "$" or "{i}" in
          // a level's own text stays literal.
          for (const Json& o : generated(e, where)) out.push_back(o);
        } else if (e.is_object() && e.contains("$repeat")) {
          repeat(e, where, out);
        } else {
          out.push_back(fill(e, where));
        }
      }
      return out;
    }
    if (v.is_object() && v.contains("$number")) return number(v, where);
    if (v.is_object()) {
      Json out = Json::object();
      for (auto it = v.begin(); it != v.end(); ++it) out[it.key()] = fill(*it, where + "." + it.key());
      return out;
    }
    return v;
  }

 private:
  struct Counter {
    std::string name;
    int value;
  };

  const Json& generated(const Json& e, const std::string& where) const {
    const std::string what = e["$generate"].is_string() ? e["$generate"].get<std::string>() : "";
    // The object may hold no other key, so a setting added beside "$generate" is reported and not
    // ignored.
    if (e.size() != 1 || what != "levels") fail("template" + where + ": {\"$generate\": ...} takes \"levels\" alone");
    return g_.levels;
  }

  // {"$repeat": N, "from": F, "as": "i", "item": X}: N copies of X, where
  // "{i}" in its texts reads the copy's number from F (0 unless given) and
  // "{i+1}" the number after it.
  void repeat(const Json& e, const std::string& where, Json& out) {
    const Json& count = e["$repeat"];
    if (!count.is_number_integer() || count.get<long long>() < 0 || count.get<long long>() > 10000)
      fail("template" + where + ": \"$repeat\" takes a count from 0 to 10000");
    if (!e.contains("item")) fail("template" + where + ": \"$repeat\" needs an \"item\"");
    for (auto it = e.begin(); it != e.end(); ++it)
      if (it.key() != "$repeat" && it.key() != "from" && it.key() != "as" && it.key() != "item")
        fail("template" + where + ": \"$repeat\" has no key '" + it.key() + "'");
    std::string name = "i";
    if (e.contains("as")) {
      if (!e["as"].is_string() || e["as"].get<std::string>().empty())
        fail("template" + where + ": \"as\" names the counter");
      name = e["as"].get<std::string>();
    }
    int from = 0;
    if (e.contains("from")) {
      if (!e["from"].is_number_integer() || std::abs(e["from"].get<long long>()) > 10000)
        fail("template" + where + ": \"from\" takes a whole number from -10000 to 10000");
      from = e["from"].get<int>();
    }
    for (int i = from; i < from + count.get<int>(); ++i) {
      counters_.push_back({name, i});
      out.push_back(fill(e["item"], where));
      counters_.pop_back();
    }
  }

  Json text(std::string t, const std::string& where) const {
    for (const Counter& c : counters_) {
      replaceAll(t, "{" + c.name + "}", std::to_string(c.value));
      replaceAll(t, "{" + c.name + "+1}", std::to_string(c.value + 1));
    }
    // Tested after the counters are replaced, so a placeholder's name may contain one. Only a text
    // that starts with '$' is looked up, and it must then match a known name as a whole; elsewhere
    // in a text the sign is ordinary. The result may be a list, hence the Json return type.
    if (!t.empty() && t[0] == '$') return value(t, where);
    return t;
  }

  // {"$number": [terms]}: the sum of its terms; a term is a number or a
  // counter "i", optionally "%m" or "/m" (whole division) and then "*k":
  // "i%5*200" is the column offset of button i in rows of five.
  Json number(const Json& v, const std::string& where) const {
    // Whole-number arithmetic throughout. For i = 7, ["i/5*-60", 300] gives 1 * -60 + 300 = 240.
    // An empty list of terms gives 0.
    const std::string w = "template" + where + ": \"$number\" ";
    if (v.size() != 1 || !v["$number"].is_array()) fail(w + "takes an array of terms alone");
    long long sum = 0;
    for (const Json& term : v["$number"]) {
      if (term.is_number_integer()) {
        sum += term.get<long long>();
        continue;
      }
      if (!term.is_string()) fail(w + "terms are whole numbers or counters");
      sum += counterTerm(term.get<std::string>(), w);
    }
    return sum;
  }

  // Reads the counter's name, then an optional '%' or '/', then an optional '*', from left to
  // right. For i = 7, "i%5*200" is 2 * 200 = 400. Division cuts towards zero and the remainder
  // keeps the counter's sign, so a counter of -1 gives 0 for "/5" and -1 for "%5".
  long long counterTerm(const std::string& term, const std::string& w) const {
    std::size_t end = 0;
    while (end < term.size() && (std::isalnum(static_cast<unsigned char>(term[end])) || term[end] == '_')) ++end;
    const Counter* counter = nullptr;
    for (const Counter& c : counters_)
      if (c.name == term.substr(0, end)) counter = &c;
    if (!counter) fail(w + "term '" + term + "' names no counter of an enclosing repeat");
    long long value = counter->value;
    auto operand = [&](std::size_t& at) {
      // `at` stands on the operator. The first digit follows it, one place later if there is a
      // minus sign.
      const std::size_t first = at + 1 + (at + 1 < term.size() && term[at + 1] == '-');
      std::size_t digits = first;
      while (digits < term.size() && std::isdigit(static_cast<unsigned char>(term[digits]))) ++digits;
      // At least one digit is needed, and at most six are taken, which keeps std::stoll well
      // within its range.
      if (digits == first || digits - first > 6) fail(w + "term '" + term + "' is not counter[%m|/m][*k]");
      const long long n = std::stoll(term.substr(at + 1, digits - at - 1));
      at = digits;
      return n;
    };
    std::size_t at = end;
    if (at < term.size() && (term[at] == '%' || term[at] == '/')) {
      const char op = term[at];
      const long long m = operand(at);
      if (m == 0) fail(w + "term '" + term + "' divides by 0");
      value = op == '%' ? value % m : value / m;
    }
    if (at < term.size() && term[at] == '*') value *= operand(at);
    // Anything left over is an error, so the order of operators is fixed: "i*2%5" stops at the '%'
    // and is refused.
    if (at != term.size()) fail(w + "term '" + term + "' is not counter[%m|/m][*k]");
    return value;
  }

  static void replaceAll(std::string& t, const std::string& from, const std::string& to) {
    for (std::size_t at = t.find(from); at != std::string::npos; at = t.find(from, at + to.size()))
      t.replace(at, from.size(), to);
  }

  // Returns references into g_ or pumpIds_, which text() copies into the output. In a set without
  // missions the mission lists are empty arrays and not errors.
  const Json& value(const std::string& name, const std::string& where) const {
    if (name == "$levels") return g_.levelIds;
    if (name == "$routes") return g_.routeIds;
    if (name == "$instructions") return g_.instructions;
    if (name == "$minutes") return g_.minutes;
    if (name == "$seconds") return g_.seconds;
    if (name == "$traffic") return g_.traffic;
    if (name == "$cams") return g_.cams;
    if (name == "$drivers") return g_.drivers;
    if (name == "$workers") return g_.workers;
    if (name == "$gateKeepers") return g_.gateKeepers;
    if (name == "$pumps") return pumpIds_;
    fail("template" + where + ": unknown placeholder '" + name + "'");
  }

  // Held by reference, so the Generated must outlive the Filler and stay unchanged while it works.
  const Generated& g_;
  Json pumpIds_ = Json::array();
  std::vector<Counter> counters_;
};

// Appends the value on one line, with a space after each ':' and ',';
// false as soon as the line grows past `limit` (what is written then is
// cut short), so that a large value is never written out whole only to be
// found too long.
bool oneLine(const Json& v, std::size_t limit, std::string& out) {
  if (!v.is_structured()) {
    out += v.dump();
    return out.size() <= limit;
  }
  out += v.is_object() ? "{" : "[";
  bool first = true;
  for (auto it = v.begin(); it != v.end(); ++it) {
    if (!first) out += ", ";
    first = false;
    if (v.is_object()) out += Json(it.key()).dump() + ": ";
    if (!oneLine(*it, limit, out)) return false;
  }
  out += v.is_object() ? "}" : "]";
  return out.size() <= limit;
}

// Writes a value on one line when it fits in kLineWidth, otherwise one
// member or element a line, indented by depth: small diffs when a level
// changes, and a file a person can read.
constexpr std::size_t kLineWidth = 120;

void writeCompact(const Json& v, int depth, std::string& out) {
  std::string flat;
  const std::size_t room = kLineWidth - std::min(kLineWidth, static_cast<std::size_t>(depth));
  if (!v.is_structured() || v.empty()) {
    oneLine(v, std::string::npos, flat);
    out += flat;
    return;
  }
  if (oneLine(v, room, flat)) {
    out += flat;
    return;
  }
  const std::string inner(static_cast<std::size_t>(depth + 1), ' ');
  if (v.is_array() && std::all_of(v.begin(), v.end(), [](const Json& e) { return e.is_number(); })) {
    // A long run of numbers (a terrain's heights) fills its lines.
    out += "[\n" + inner;
    std::size_t column = inner.size();
    for (auto it = v.begin(); it != v.end(); ++it) {
      const std::string n = it->dump() + (std::next(it) == v.end() ? "" : ",");
      if (column + n.size() + 1 > kLineWidth && column > inner.size()) {
        out += "\n" + inner;
        column = inner.size();
      } else if (column > inner.size()) {
        out += " ";
        ++column;
      }
      out += n;
      column += n.size();
    }
    out += "\n" + std::string(static_cast<std::size_t>(depth), ' ') + "]";
    return;
  }
  out += v.is_object() ? "{\n" : "[\n";
  bool first = true;
  for (auto it = v.begin(); it != v.end(); ++it) {
    if (!first) out += ",\n";
    first = false;
    out += inner;
    if (v.is_object()) out += Json(it.key()).dump() + ": ";
    writeCompact(*it, depth + 1, out);
  }
  out += "\n" + std::string(static_cast<std::size_t>(depth), ' ') + (v.is_object() ? "}" : "]");
}

void checkLevelSet(const Json& set) {
  if (!set.is_object()) fail("level set: must be a JSON object");
  for (auto it = set.begin(); it != set.end(); ++it)
    if (it.key() != "scene" && it.key() != "template" && it.key() != "kind" && it.key() != "levels" &&
        it.key() != "scenery")
      fail("level set: unknown key '" + it.key() + "'");
  if (!set.contains("scene") || !set["scene"].is_string()) fail("level set: 'scene' must name the scene");
  if (!set.contains("kind") || (set["kind"] != "mission" && set["kind"] != "parking" && set["kind"] != "scene"))
    fail("level set: 'kind' must be \"mission\", \"parking\" or \"scene\"");
  if (set["kind"] == "scene") {
    if (set.contains("levels")) fail("level set: a scene of kind \"scene\" has no 'levels'");
  } else if (!set.contains("levels") || !set["levels"].is_array() || set["levels"].empty()) {
    fail("level set: 'levels' must be a non-empty array");
  }
}

// The level set's "scenery" (none when absent), and the template holding
// every material it uses.
SceneryStyle sceneryStyle(const Json& set, const Json& sceneTemplate) {
  SceneryStyle style = SceneryStyle::None;
  if (!set.contains("scenery")) return style;
  if (!set["scenery"].is_string() || !sceneryStyleNamed(set["scenery"].get<std::string>(), style))
    fail("level set: 'scenery' must be \"city\", \"offroad\", \"parking\" or \"none\"");
  if (style == SceneryStyle::None) return style;
  const Json* materials = nullptr;
  if (sceneTemplate.contains("assets") && sceneTemplate["assets"].contains("materials"))
    materials = &sceneTemplate["assets"]["materials"];
  for (const std::string& m : sceneryMaterials())
    if (!materials || !materials->contains(m)) fail("template: assets.materials needs '" + m + "' for the scenery");
  return style;
}

}  // namespace

bool buildScene(const Json& levelSet, const Json& sceneTemplate, std::string& sceneText, std::string& error) {
  try {
    checkLevelSet(levelSet);
    if (!sceneTemplate.is_object()) fail("template: must be a JSON object");
    const Json* kinds = nullptr;
    if (auto it = sceneTemplate.find("kinds"); it != sceneTemplate.end()) {
      Kinds::check(*it);
      kinds = &*it;
    }
    const Kinds k(kinds);
    Generated g;
    const bool mission = levelSet["kind"] == "mission";
    const SceneryStyle scenery = sceneryStyle(levelSet, sceneTemplate);
    if (levelSet.contains("levels")) {
      const Json& levels = levelSet["levels"];
      for (std::size_t i = 0; i < levels.size(); ++i)
        LevelWriter(static_cast<int>(i), levels[i], mission, scenery, k, g).write();
    }

    Json scene = Json::object();
    scene["scene"] = levelSet["scene"];
    Filler filler(g);
    for (auto it = sceneTemplate.begin(); it != sceneTemplate.end(); ++it) {
      if (it.key() == "kinds" || it.key() == "scene") continue;
      scene[it.key()] = filler.fill(*it, "." + it.key());
    }
    sceneText.clear();
    writeCompact(scene, 0, sceneText);
    sceneText += "\n";
    return true;
  } catch (const BuildError& e) {
    error = e.message;
    return false;
  }
}

namespace {

// Both failures name the file. An empty file opens normally and is then reported as invalid JSON,
// and `out` is assigned only when parsing succeeds.
bool readJson(const std::filesystem::path& file, Json& out, std::string& error) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    error = file.string() + ": cannot be read";
    return false;
  }
  std::ostringstream text;
  text << in.rdbuf();
  try {
    out = Json::parse(text.str());
  } catch (const Json::exception& e) {
    error = file.string() + ": not valid JSON: " + e.what();
    return false;
  }
  return true;
}

// {"$include": "file.json", "with": {"name": "text"}} in an array of the
// template: the elements of that file (an array, or one object) from the
// template's folder, with "{name}" in its own texts read as the given text.
// Lets several scenes share one block (the options screen) written once.
bool expandIncludes(Json& v, const std::filesystem::path& folder, int depth, std::string& error) {
  constexpr int kMostNesting = 8;
  if (v.is_object()) {
    for (auto it = v.begin(); it != v.end(); ++it)
      if (!expandIncludes(*it, folder, depth, error)) return false;
    return true;
  }
  if (!v.is_array()) return true;
  Json out = Json::array();
  for (Json& e : v) {
    if (!e.is_object() || !e.contains("$include")) {
      if (!expandIncludes(e, folder, depth, error)) return false;
      out.push_back(std::move(e));
      continue;
    }
    const Json& name = e["$include"];
    const std::string file = name.is_string() ? name.get<std::string>() : "";
    // A plain file name beside the template: an include reaches no other folder.
    if (file.empty() || file.find_first_of("/\\") != std::string::npos || file[0] == '.') {
      error = "template: \"$include\" takes the name of a file beside the template";
      return false;
    }
    for (auto it = e.begin(); it != e.end(); ++it)
      if (it.key() != "$include" && it.key() != "with") {
        error = "template: \"$include\" has no key '" + it.key() + "'";
        return false;
      }
    if (depth >= kMostNesting) {
      error = "template: \"$include\" of " + file + " nests more than " + std::to_string(kMostNesting) + " deep";
      return false;
    }
    Json part;
    if (!readJson(folder / file, part, error)) return false;
    if (e.contains("with")) {
      if (!e["with"].is_object()) {
        error = "template: \"with\" of " + file + " gives texts by name";
        return false;
      }
      std::string text = part.dump();
      for (auto it = e["with"].begin(); it != e["with"].end(); ++it) {
        if (!it->is_string()) {
          error = "template: \"with\" of " + file + ": '" + it.key() + "' must be a text";
          return false;
        }
        // Within the JSON text, so the value is written as a string's content.
        std::string to = Json(it->get<std::string>()).dump();
        to = to.substr(1, to.size() - 2);
        const std::string from = "{" + it.key() + "}";
        for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
          text.replace(at, from.size(), to);
      }
      part = Json::parse(text);
    }
    if (!expandIncludes(part, folder, depth + 1, error)) return false;
    if (part.is_array())
      for (Json& p : part) out.push_back(std::move(p));
    else
      out.push_back(std::move(part));
  }
  v = std::move(out);
  return true;
}

}  // namespace

bool buildSceneFromFile(const std::filesystem::path& levelSetFile, std::string& sceneText, std::string& error) {
  Json set, templ;
  if (!readJson(levelSetFile, set, error)) return false;
  if (!set.is_object() || !set.contains("template") || !set["template"].is_string()) {
    error = levelSetFile.string() + ": level set: 'template' must name the template file";
    return false;
  }
  const std::string name = set["template"].get<std::string>();
  const std::filesystem::path templateFile = levelSetFile.parent_path() / name;
  if (!readJson(templateFile, templ, error)) return false;
  if (!expandIncludes(templ, templateFile.parent_path(), 0, error)) {
    error = templateFile.string() + ": " + error;
    return false;
  }
  if (!buildScene(set, templ, sceneText, error)) {
    error = levelSetFile.string() + ": " + error;
    return false;
  }
  return true;
}

}  // namespace hauler::levels
