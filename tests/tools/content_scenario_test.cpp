// The scenes the level builder makes: each committed file matches what the
// builder makes of its level set, each level loads and starts with no
// diagnostic, every solid thing a truck can strike reaches into the height
// every truck's colliders span above the ground it stands on, and an offroad
// level's things stand on its terrain.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include "menus/MainMenu.h"
#include "platform/height_grid.h"
#include "tests/support/test_runtime.h"
#include "tools/levelbuilder/level_builder.h"

namespace hauler {
namespace {

const std::filesystem::path kContent = HAULER_CONTENT_DIR;

std::string readFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The first line where the two texts differ, with its number; empty when equal.
std::string firstDifference(const std::string& made, const std::string& committed) {
  std::istringstream a(made), b(committed);
  std::string lineA, lineB;
  for (int line = 1;; ++line) {
    const bool moreA = static_cast<bool>(std::getline(a, lineA));
    const bool moreB = static_cast<bool>(std::getline(b, lineB));
    if (!moreA && !moreB) return "";
    if (!moreA || !moreB || lineA != lineB)
      return "line " + std::to_string(line) + ": made '" + (moreA ? lineA : "(end)") + "', committed '" +
             (moreB ? lineB : "(end)") + "'";
  }
}

struct LevelSet {
  const char* levels;  // inside content/levels
  const char* scene;   // inside content/scenes
};

constexpr LevelSet kLevelSets[] = {{"city.json", "GamePlay.json"},
                                   {"offroad.json", "GamePlayOffroad.json"},
                                   {"parking.json", "GamePlayParking.json"},
                                   {"main_menu.json", "MainMenu.json"}};

TEST(ContentScenes, MatchTheirLevelSets) {
  for (const LevelSet& s : kLevelSets) {
    std::string text, error;
    ASSERT_TRUE(levels::buildSceneFromFile(kContent / "levels" / s.levels, text, error)) << error;
    EXPECT_EQ(firstDifference(text, readFile(kContent / "scenes" / s.scene)), "")
        << s.scene << " is out of date: run hauler_levelbuilder on levels/" << s.levels;
  }
}

std::vector<std::string> diagnostics(Runtime& rt) {
  std::vector<std::string> out;
  for (const LogLine& line : rt.log().lines())
    if (line.level == LogLine::Level::Diagnostic) out.push_back(line.text);
  return out;
}

// Every level of a level set: load it, close a mission's briefing with "Ok",
// and run a few seconds. One runtime plays the set's levels in turn, so the
// scene file is parsed once and each level is a switch, as in the game.
class EveryLevel : public ::testing::TestWithParam<LevelSet> {};

TEST_P(EveryLevel, StartsWithNoDiagnostic) {
  const LevelSet& s = GetParam();
  const auto set = levels::Json::parse(readFile(kContent / "levels" / s.levels));
  ASSERT_TRUE(set.contains("levels"));
  const std::string scene = set["scene"];
  Runtime rt(test::gameOptions());
  rt.scenes().addBuilder("MainMenu", [](World& w) { w.create("Menu"); });
  rt.scenes().addFile(scene, kContent / "scenes" / s.scene);
  for (std::size_t level = 0; level < set["levels"].size(); ++level) {
    SCOPED_TRACE(scene + " level " + std::to_string(level));
    MainMenu::levelNo = static_cast<std::int32_t>(level);
    MainMenu::Carnum = 0;
    std::string error;
    ASSERT_TRUE(rt.load(scene, &error)) << error;
    rt.step();
    if (set["kind"] == "mission") {
      ASSERT_TRUE(rt.press("Ok"));
    }
    rt.runSeconds(3);
    EXPECT_EQ(diagnostics(rt), std::vector<std::string>{});
    rt.log().clear();
  }
}

INSTANTIATE_TEST_SUITE_P(ContentScenes, EveryLevel, ::testing::Values(kLevelSets[0], kLevelSets[1], kLevelSets[2]),
                         [](const ::testing::TestParamInfo<LevelSet>& info) {
                           return std::string(info.param.scene).substr(0, std::string(info.param.scene).find('.'));
                         });

// ---- Heights of solid colliders, read from the committed scene files ----

struct Band {
  double low = 1e9, high = -1e9;
  void add(double a, double b) {
    low = std::min(low, a);
    high = std::max(high, b);
  }
  [[nodiscard]] bool empty() const { return low > high; }
};

// The vertical span of an object's solid colliders above its origin; the
// scenes' solid things are not scaled (a scale would stretch the span).
Band solidBand(const levels::Json& o) {
  Band b;
  for (const levels::Json& c : o.value("components", levels::Json::array())) {
    const levels::Json f = c.contains("fields") && c["fields"].is_object() ? c["fields"] : levels::Json::object();
    if (f.value("isTrigger", false)) continue;
    const double centre = f.contains("center") ? f["center"][1].get<double>() : 0;
    double half = -1;
    if (c["type"] == "BoxCollider") half = f.contains("size") ? f["size"][1].get<double>() / 2 : 0.5;
    if (c["type"] == "CapsuleCollider") half = f.value("height", 2.0) / 2;
    if (c["type"] == "SphereCollider") half = f.value("radius", 0.5);
    if (half >= 0) b.add(centre - half, centre + half);
  }
  return b;
}

// An object's children, in the scene itself (pointers into them stay good).
const levels::Json& childrenOf(const levels::Json& o) {
  static const levels::Json none = levels::Json::array();
  return o.contains("children") ? o["children"] : none;
}

double height(const levels::Json& o) { return o.contains("position") ? o["position"][1].get<double>() : 0; }

bool hasComponent(const levels::Json& o, std::string_view type) {
  const levels::Json none = levels::Json::array();
  const levels::Json& list = o.contains("components") ? o["components"] : none;
  return std::any_of(list.begin(), list.end(), [&](const levels::Json& c) { return c["type"] == type; });
}

// A truck's span: its own solid colliders and those of its children, over
// its origin, which rides at the ground.
Band truckBand(const levels::Json& truck) {
  Band b = solidBand(truck);
  for (const levels::Json& child : childrenOf(truck)) {
    if (!child.value("active", true) || hasComponent(child, "PhysicsBody")) continue;
    const Band c = solidBand(child);
    if (!c.empty()) b.add(height(child) + c.low, height(child) + c.high);
  }
  return b;
}

// The ground of a level: its terrain's surface (read from the terrain's
// heightfield as the game reads it), or the flat ground at 0.
class LevelGround {
 public:
  LevelGround() = default;
  explicit LevelGround(const levels::Json& level) {
    for (const levels::Json& child : childrenOf(level))
      for (const levels::Json& c : child.value("components", levels::Json::array()))
        if (c["type"] == "HeightfieldCollider") {
          const levels::Json& f = c["fields"];
          for (const levels::Json& h : f["heights"]) heights_.push_back(h.get<float>());
          grid_ = {heights_.data(), f["columns"].get<int>(), f["rows"].get<int>(), f["cellSize"].get<float>()};
          x0_ = child["position"][0].get<double>();
          z0_ = child["position"][2].get<double>();
        }
  }
  [[nodiscard]] bool terrain() const { return !heights_.empty(); }
  [[nodiscard]] double at(const levels::Json& o) const {
    if (!terrain() || !o.contains("position")) return 0;
    return grid_.heightAt(static_cast<float>(o["position"][0].get<double>() - x0_),
                          static_cast<float>(o["position"][2].get<double>() - z0_));
  }

 private:
  std::vector<float> heights_;
  HeightGrid grid_;
  double x0_ = 0, z0_ = 0;
};

struct Strikeable {
  const levels::Json* object;
  const LevelGround* ground;
};

// The tops of the raised solid blocks (scaled boxes, a car park's deck)
// among an object's children.
std::vector<double> deckTops(const levels::Json& o) {
  std::vector<double> tops;
  for (const levels::Json& child : childrenOf(o))
    if (child.contains("scale") && hasComponent(child, "BoxCollider") && height(child) > 0.5)
      tops.push_back(height(child) + child["scale"][1].get<double>() / 2);
  return tops;
}

// What a truck can strike in a level: obstacles, animals and figures,
// traffic cars, and any other solid thing standing in the level, but not
// what stands on top of a raised deck beside it.
void strikeables(const levels::Json& o, const LevelGround& ground, std::vector<Strikeable>& out) {
  if (!solidBand(o).empty() && !o.contains("scale")) out.push_back({&o, &ground});
  const std::vector<double> tops = deckTops(o);
  for (const levels::Json& child : childrenOf(o)) {
    const double at = height(child);
    if (std::none_of(tops.begin(), tops.end(), [&](double top) { return std::abs(top - at) < 0.05; }))
      strikeables(child, ground, out);
  }
}

const levels::Json* named(const levels::Json& list, std::string_view name) {
  for (const levels::Json& o : list)
    if (o.value("name", "") == name) return &o;
  return nullptr;
}

TEST(ContentScenes, EverySolidThingInALevelReachesIntoEveryTrucksHeight) {
  constexpr double kOverlap = 0.2;  // m the two spans must share, for the suspension's travel
  for (const char* file : {"GamePlay.json", "GamePlayOffroad.json", "GamePlayParking.json"}) {
    const levels::Json scene = levels::Json::parse(readFile(kContent / "scenes" / file));
    const levels::Json& roots = scene["objects"];
    const levels::Json* trucks = named(roots, "Trucks");
    const levels::Json* levelsRoot = named(roots, "Levels");
    ASSERT_TRUE(trucks && levelsRoot) << file;
    std::vector<LevelGround> grounds;
    grounds.reserve(childrenOf(*levelsRoot).size() + 1);
    std::vector<Strikeable> things;
    for (const levels::Json& level : childrenOf(*levelsRoot)) strikeables(level, grounds.emplace_back(level), things);
    if (const levels::Json* animal = named(roots, "Animal")) things.push_back({animal, &grounds.emplace_back()});
    ASSERT_FALSE(things.empty()) << file;
    for (const levels::Json& truck : childrenOf(*trucks)) {
      const Band t = truckBand(truck);
      ASSERT_FALSE(t.empty()) << file << " " << truck["name"];
      for (const auto& [thing, ground] : things) {
        const Band own = solidBand(*thing);
        const double base = height(*thing) - ground->at(*thing);
        const double low = base + own.low, high = base + own.high;
        EXPECT_GE(std::min(high, t.high) - std::max(low, t.low), kOverlap)
            << file << ": '" << (*thing)["name"] << "' spans " << low << " to " << high << " m, truck '"
            << truck["name"] << "' " << t.low << " to " << t.high << " m";
        EXPECT_GE(low, -0.05) << file << ": '" << (*thing)["name"] << "' sinks into the ground";
      }
    }
  }
}

// Everything the builder places in an offroad level, and its scenery, stands
// on the terrain where it is: the route's volumes, figures and their paths,
// the hitch, coins, the closing scene's people, trees, rocks and buildings;
// only the closing scene's camera looks from above.
void expectOnGround(const levels::Json& o, const LevelGround& ground, const std::string& level) {
  if (!o.contains("position")) {
    for (const levels::Json& child : childrenOf(o)) expectOnGround(child, ground, level);
    return;
  }
  const double above = o["name"] == "FinishCam" ? 6 : 0;
  EXPECT_NEAR(height(o), ground.at(o) + above, 0.011) << level << ": '" << o["name"] << "'";
}

// Each level's own things, and the figures the scene shares among all its
// levels (shown on the way), stand on every level's terrain.
TEST(ContentScenes, EveryPlacedThingOfAnOffroadLevelStandsOnItsTerrain) {
  const levels::Json scene = levels::Json::parse(readFile(kContent / "scenes" / "GamePlayOffroad.json"));
  const levels::Json* levelsRoot = named(scene["objects"], "Levels");
  const levels::Json* shared = named(scene["objects"], "PesMode");
  ASSERT_TRUE(levelsRoot && shared);
  ASSERT_FALSE(childrenOf(*levelsRoot).empty());
  for (const levels::Json& level : childrenOf(*levelsRoot)) {
    const LevelGround ground(level);
    ASSERT_TRUE(ground.terrain()) << level["name"];
    for (const levels::Json& child : childrenOf(level))
      if (child["name"] != "Terrain") expectOnGround(child, ground, level["name"]);
    for (const levels::Json& figure : childrenOf(*shared))
      EXPECT_NEAR(height(figure), ground.at(figure), 0.1) << level["name"] << ": shared '" << figure["name"] << "'";
  }
}

}  // namespace
}  // namespace hauler
