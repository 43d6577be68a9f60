// The level builder: the same input gives the same bytes, generated objects
// carry their tags and ids, placeholders are filled, and bad input is refused
// with a message naming the level and the field.

#include "tools/levelbuilder/level_builder.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace hauler::levels {
namespace {

// Feeds small JSON level sets and templates through buildScene, parses the text it returns and
// finds the generated objects by name to check their tags, ids, places and references. The mission
// set below is the valid baseline: its first level uses many optional parts, while its second has
// little beyond a route, a time and a finish, which shows what absent parts leave behind. The
// refusal table breaks one value of that baseline per case and compares the whole message. The
// last tests write sets, templates and blocks to a temporary directory and go through
// buildSceneFromFile, where names are resolved beside the files.
Json missionSet() {
  return Json::parse(R"({"scene": "Test", "template": "t.json", "kind": "mission", "levels": [
    {"name": "One", "instruction": "Go", "minutes": 1, "seconds": 30, "start": {"at": [0, 0], "yaw": 10},
     "route": [[0, 10], [10, 20], {"at": [0, 40], "stop": "PC1"}, {"at": [2, 2], "stop": "Fin"}],
     "gates": [{"at": [0, 5], "keeper": [4, 5]}],
     "turns": [{"at": [5, 15], "turn": "Left"}], "hitch": {"at": [0, 30], "load": "tanker"},
     "coins": [[3, 3]],
     "traffic": [{"route": [[0, 50], [0, 60]], "speed": 4}], "finish": {"at": [10, 50], "tag": "Finish2"},
     "figures": [{"at": [20, 20], "tag": "Die"}, {"at": [-20, 20], "tag": "Pi1", "walk": [[-20, 20], [-20, 40]]}]},
    {"instruction": "Again", "minutes": 0, "seconds": 45, "start": {"at": [1, 2, 3]},
     "route": [[5, 5]], "finish": {"at": [9, 9]}}]})");
}

// The kinds add children or a scale to generated objects of that kind. Each placeholder text
// stands as a whole field value and is replaced by a list gathered over the levels, so the
// Manager's fields show every list side by side.
Json missionTemplate() {
  return Json::parse(R"({
    "kinds": {"gate": {"children": [{"name": "Leaf"}]}, "checkpoint": {"scale": [2, 2, 2]}},
    "objects": [
      {"name": "Levels", "children": [{"$generate": "levels"}]},
      {"name": "Manager", "components": [{"type": "X", "fields": {"L": "$levels", "M": "$routes", "I": "$instructions",
        "Min": "$minutes", "Sec": "$seconds", "T": "$traffic", "C": "$cams", "D": "$drivers", "W": "$workers",
        "K": "$gateKeepers"}}]}]})");
}

// Uses EXPECT because a googletest ASSERT cannot stand in a function that returns a value. A
// refused build is reported here with its error, and the caller still receives the text.
std::string build(const Json& set, const Json& templ) {
  std::string text, error;
  EXPECT_TRUE(buildScene(set, templ, text, error)) << error;
  return text;
}

// The first object named `name` at any depth.
const Json* find(const Json& v, const std::string& name) {
  // The outer object is tested before its children, so a parent wins over a descendant of the same
  // name. The result points into the given document, which must outlive it.
  if (v.is_object() && v.contains("name") && v["name"] == name) return &v;
  if (v.is_object() || v.is_array())
    for (const Json& e : v)
      if (const Json* f = find(e, name)) return f;
  return nullptr;
}

TEST(LevelBuilder, SameInputGivesTheSameBytes) {
  const std::string first = build(missionSet(), missionTemplate());
  EXPECT_EQ(first, build(missionSet(), missionTemplate()));
  EXPECT_EQ(first.back(), '\n');
}

TEST(LevelBuilder, GeneratesTaggedObjectsAndFillsPlaceholders) {
  // Parsing the output again checks the scene as a reader of the file would see it, apart from its
  // formatting.
  const Json scene = Json::parse(build(missionSet(), missionTemplate()));
  EXPECT_EQ(scene["scene"], "Test");
  EXPECT_FALSE(scene.contains("kinds"));
  // The generate entry is replaced by the levels themselves, so the two levels are direct children
  // with no extra object between them.
  const Json& levels = scene["objects"][0]["children"];
  ASSERT_EQ(levels.size(), 2u);
  EXPECT_EQ(levels[0]["id"], "level0");
  EXPECT_EQ(levels[0]["active"], false);

  struct Expect {
    const char* name;
    const char* tag;
  };
  // The number in a stop's name is its place on the whole route, not a count per kind. The
  // hitching stop is third and becomes HitchArea2, and the pump after it becomes Pump3.
  for (const Expect& e :
       {Expect{"StartingPoint", "StartingPoint"}, Expect{"CheckPoint0", "CheckPoint"}, Expect{"Gate0", "OpenGate"},
        Expect{"Turn0", "Left"}, Expect{"LooseTanker", "Pick"}, Expect{"HitchArea2", "PC1"}, Expect{"Pump3", "Fin"},
        Expect{"Coin0", "dollar"}, Expect{"Finish", "Finish2"}, Expect{"Figure0", "Die"}, Expect{"Figure1", "Pi1"}}) {
    // The search starts at the first level because both levels use names such as StartingPoint.
    const Json* o = find(levels[0], e.name);
    ASSERT_NE(o, nullptr) << e.name;
    EXPECT_EQ((*o)["tag"], e.tag) << e.name;
  }
  EXPECT_EQ((*find(levels[0], "StartingPoint"))["rotation"], Json::parse("[0, 10.0, 0]"));
  // A point of three numbers keeps its own height, while one of two numbers gives x and z only.
  EXPECT_EQ((*find(levels[1], "StartingPoint"))["position"], Json::parse("[1.0, 2.0, 3.0]"));
  // The first checkpoint faces the way from the start; the second from the first.
  EXPECT_EQ((*find(levels[0], "CheckPoint1"))["rotation"], Json::parse("[0, 45.0, 0]"));
  EXPECT_EQ((*find(levels[0], "Gate0"))["children"][0]["name"], "Leaf");
  // The collider follows the tag: the standing figure gets a box and the walker a capsule.
  EXPECT_EQ((*find(levels[0], "Figure0"))["components"][1]["type"], "BoxCollider");
  EXPECT_EQ((*find(levels[0], "Figure1"))["components"][1]["type"], "CapsuleCollider");
  // Walk points become objects with ids of their own, and the walker refers to them by id in
  // walking order. Traffic cars below use the same scheme.
  EXPECT_EQ((*find(levels[0], "Figure1"))["components"][2]["fields"]["waypoints"],
            Json::parse(R"(["level0figure1w0", "level0figure1w1"])"));
  EXPECT_EQ((*find(levels[0], "Car0"))["components"][0]["fields"]["waypoints"],
            Json::parse(R"(["level0car0w0", "level0car0w1"])"));

  // The route holds its stops in order with the finish last, only the first showing.
  const Json* route = find(levels[0], "Route");
  ASSERT_NE(route, nullptr);
  EXPECT_EQ((*route)["id"], "level0route");
  std::vector<std::string> stops;
  for (const Json& stop : (*route)["children"]) stops.push_back(stop["name"]);
  EXPECT_EQ(stops, (std::vector<std::string>{"CheckPoint0", "CheckPoint1", "HitchArea2", "Pump3", "Finish"}));
  // The first stop carries no "active" member at all, so the check is for absence and not for
  // true. The later stops are written as false.
  EXPECT_FALSE((*route)["children"][0].contains("active"));
  EXPECT_EQ((*route)["children"][1]["active"], false);
  EXPECT_EQ((*route)["children"][4]["active"], false);
  // The scale comes from the checkpoint kind in the template, as the mission set gives none for
  // its stops.
  EXPECT_EQ((*route)["children"][1]["scale"], Json::parse("[2, 2, 2]"));

  const Json& f = scene["objects"][1]["components"][0]["fields"];
  EXPECT_EQ(f["L"], Json::parse(R"(["level0", "level1"])"));
  EXPECT_EQ(f["M"], Json::parse(R"(["level0route", "level1route"])"));
  EXPECT_EQ(f["I"], Json::parse(R"(["Go", "Again"])"));
  // Minutes and seconds are separate lists that share the level as their index: level 0 has 1 and
  // 30, level 1 has 0 and 45. An entry missing from one would shift every later level.
  EXPECT_EQ(f["Min"], Json::parse("[1, 0]"));
  EXPECT_EQ(f["Sec"], Json::parse("[30, 45]"));
  // Traffic is one flat list of cars, so a level without traffic adds no entry and the index is
  // not a level number.
  EXPECT_EQ(f["T"], Json::parse(R"(["level0car0"])"));
  EXPECT_EQ(f["C"], Json::parse(R"(["level0cam", "level1cam"])"));
  EXPECT_EQ(f["D"], Json::parse(R"(["level0driver", "level1driver"])"));
  EXPECT_EQ(f["W"], Json::parse(R"(["level0worker", "level1worker"])"));
  // The gate keepers are kept per level, so a level without one holds null to keep the later
  // indexes in step.
  EXPECT_EQ(f["K"], Json::parse(R"(["level0keeper", null])"));
}

// A fuel stop and a refuelling scene park the truck on the level's own fuel
// point in the finish, facing the way the truck comes in; the refuelling
// scene also places its eight props and the point the truck drives off to.
TEST(LevelBuilder, FuelStopsAndRefuellingHaveTheirFuelPointInTheFinish) {
  struct Case {
    const char* tag;
    bool fuelPoint, refuelling;
  };
  // The finish tag alone decides which parts are added. Plain finishes get neither, F1 gets the
  // fuel point, and Finish3 gets the fuel point together with the props and the drive-off point.
  for (const Case& c : {Case{"Finish", false, false}, Case{"Finish2", false, false}, Case{"F1", true, false},
                        Case{"Finish3", true, true}}) {
    SCOPED_TRACE(c.tag);
    Json set = missionSet();
    // Only the second level's finish is replaced. Its one stop at [5, 5] shares x with the finish
    // at [5, 25], so the way in runs straight along z and the expected yaw is 0.
    set["levels"][1]["finish"] = Json{{"at", Json::array({5, 25})}, {"tag", c.tag}};
    const Json scene = Json::parse(build(set, missionTemplate()));
    const Json& level = scene["objects"][0]["children"][1];
    const Json* point = find(level, "FuelPoint");
    // Presence is checked both ways, so a fuel point on a plain finish fails too. It must be an
    // ASSERT, since the pointer is used below.
    ASSERT_EQ(point != nullptr, c.fuelPoint);
    EXPECT_EQ(find(level, "RefuelProps") != nullptr, c.refuelling);
    EXPECT_EQ(find(level, "DriveOff") != nullptr, c.refuelling);
    if (!c.fuelPoint) continue;
    EXPECT_EQ((*point)["tag"], "FuelingPoint");
    EXPECT_EQ((*point)["position"], Json::parse("[5.0, 0.0, 25.0]"));
    EXPECT_EQ((*point)["rotation"], Json::parse("[0, 0.0, 0]"));  // the last stop [5, 5] lies straight behind
    if (!c.refuelling) continue;
    const Json& props = (*find(level, "RefuelProps"))["children"];
    ASSERT_EQ(props.size(), 8u);
    EXPECT_EQ(props[7]["id"], "level1prop7");
    EXPECT_EQ(props[7]["active"], false);
    EXPECT_EQ((*find(level, "DriveOff"))["id"], "level1driveoff");
    // The drive-off point lies 40 further along the way in: from z 25 to z 65, with x unchanged.
    EXPECT_EQ((*find(level, "DriveOff"))["position"], Json::parse("[5.0, 0.0, 65.0]"));
  }
}

TEST(LevelBuilder, ParkingLevelsHoldObstaclesAndAFinishArea) {
  // A parking level needs no route, instruction or countdown, and this set names no template
  // because the test hands one over directly.
  const Json set = Json::parse(R"({"scene": "P", "kind": "parking", "levels": [
    {"start": {"at": [0, 0]}, "obstacles": [{"at": [2, 3], "size": [1, 1, 1], "yaw": 30}], "finish": {"at": [0, 20]}}]})");
  const Json templ = Json::parse(R"({"kinds": {"finish": {"children": [{"name": "Area"}]}},
    "objects": [{"name": "Levels", "children": [{"$generate": "levels"}]}]})");
  const Json scene = Json::parse(build(set, templ));
  const Json& level = scene["objects"][0]["children"][0];
  const Json* obstacle = find(level, "Obstacle0");
  ASSERT_NE(obstacle, nullptr);
  EXPECT_EQ((*obstacle)["tag"], "obstacles");
  EXPECT_EQ((*obstacle)["components"][0]["fields"]["size"], Json::parse("[1, 1, 1]"));
  // Without a trigger flag the obstacle's box stays solid.
  EXPECT_FALSE((*obstacle)["components"][0]["fields"].contains("isTrigger"));
  const Json* finish = find(level, "Finish");
  ASSERT_NE(finish, nullptr);
  EXPECT_EQ((*finish)["tag"], "Finish");
  EXPECT_EQ((*finish)["children"][0]["name"], "Area");
  EXPECT_EQ(find(level, "FinishCam"), nullptr);
}

TEST(LevelBuilder, RepeatsNestAndNumberTheirCopies) {
  const Json set = Json::parse(R"({"scene": "Menu", "kind": "scene"})");
  // A repeat without "from" starts at 0 and one without "as" counts in "i". The inner items use
  // both the outer counter p and their own i, and "$number" adds up its terms.
  const Json templ = Json::parse(R"({"objects": [
    {"$repeat": 2, "from": 1, "as": "q", "item": {"name": "Lock{q}"}},
    {"$repeat": 2, "as": "p", "item": {"name": "Panel{p}", "children": [
      {"$repeat": 3, "item": {"name": "Level{p}_{i}", "label": "Level {i+1}",
                              "number": {"$number": [20, "p*3", "i"]}, "x": {"$number": ["i%2*100", "i/2*-50"]}}}]}}]})");
  Json scene = Json::parse(build(set, templ));
  // Both repeats are spliced into the same list: two locks followed by two panels.
  ASSERT_EQ(scene["objects"].size(), 4u);
  EXPECT_EQ(scene["objects"][0]["name"], "Lock1");
  EXPECT_EQ(scene["objects"][1]["name"], "Lock2");
  // With the two locks removed, a panel's index equals its number.
  scene["objects"].erase(0);
  scene["objects"].erase(0);
  EXPECT_EQ(scene["objects"][1]["name"], "Panel1");
  ASSERT_EQ(scene["objects"][1]["children"].size(), 3u);
  EXPECT_EQ(scene["objects"][1]["children"][2]["name"], "Level1_2");
  EXPECT_EQ(scene["objects"][1]["children"][2]["label"], "Level 3");
  // For p = 1 and i = 2 the terms are 20 + 1*3 + 2 = 25.
  EXPECT_EQ(scene["objects"][1]["children"][2]["number"], 25);
  // For i = 2 the remainder term is 0 and the division term is 2/2*-50 = -50.
  EXPECT_EQ(scene["objects"][1]["children"][2]["x"], -50);
  // For i = 1 the remainder term gives 100 and 1/2 is whole-number division, giving 0. Fractions
  // would make this 75.
  EXPECT_EQ(scene["objects"][1]["children"][1]["x"], 100);
}

struct BadInput {
  const char* what;
  const char* pointer;  // JSON pointer into the mission set, or "/template..." into the template
  const char* value;    // replacement JSON; "remove" removes the member
  const char* message;
};

class BadInputs : public ::testing::TestWithParam<BadInput> {};

// Every case starts from fresh copies of the valid set and template and changes one place, so the
// refusal can come only from that change.
TEST_P(BadInputs, AreRefusedNamingTheLevelAndField) {
  Json set = missionSet();
  Json templ = missionTemplate();
  std::string pointer = GetParam().pointer;
  Json* root = &set;
  // A pointer starting with "/template" is aimed at the template document, and its nine-character
  // prefix is cut off: "/template/kinds/wall" becomes "/kinds/wall". The set's own "template"
  // member therefore cannot be reached from the table.
  if (pointer.rfind("/template", 0) == 0) {
    root = &templ;
    pointer = pointer.substr(9);
  }
  const Json::json_pointer p(pointer);
  // Removal goes through the parent and erases by member name, so it suits object members and not
  // array elements. Assignment creates a last member that does not exist yet, which is how the
  // unknown fields get in.
  if (std::string(GetParam().value) == "remove")
    root->at(p.parent_pointer()).erase(p.back());
  else
    (*root)[p] = Json::parse(GetParam().value);
  std::string text, error;
  EXPECT_FALSE(buildScene(set, templ, text, error));
  // The whole text is compared, so rewording a message in the builder means changing its row here.
  EXPECT_EQ(error, GetParam().message);
}

// Messages add the level's name only where it has one: level 0 is 'One', while level 1 goes by its
// number. Some rows rely on the rest of the baseline. Setting seconds to 0 in level 1 leaves no
// time because its minutes are already 0, and replacing the "PC1" stop of level 0 leaves its hitch
// without an area.
INSTANTIATE_TEST_SUITE_P(
    Table, BadInputs,
    ::testing::Values(
        BadInput{"unknown level field", "/levels/0/rout", "[]", "level 0 ('One'), field 'rout': no such field"},
        BadInput{"level that is not an object", "/levels/1", "3", "level 1: expected an object"},
        BadInput{"missing start", "/levels/1/start", "remove", "level 1, field 'start': is missing"},
        BadInput{"short point", "/levels/0/route/1", "[1]",
                 "level 0 ('One'), field 'route[1]': expected [x, z] or [x, y, z]"},
        BadInput{"empty route", "/levels/1/route", "[]", "level 1, field 'route': needs at least one stop"},
        BadInput{"unknown stop", "/levels/0/route/3/stop", "\"Finish\"",
                 "level 0 ('One'), field 'route[3].stop': expected one of \"CheckPoint\", \"Fin\", \"PC1\""},
        BadInput{"hitch without its area", "/levels/0/route/2", "[0, 40]",
                 "level 0 ('One'), field 'route': a level with a hitch needs a \"PC1\" stop on its route"},
        BadInput{"hitching area without a hitch", "/levels/0/hitch", "remove",
                 "level 0 ('One'), field 'hitch': is missing for the \"PC1\" stop on the route"},
        BadInput{"countdown out of range", "/levels/0/minutes", "60",
                 "level 0 ('One'), field 'minutes': expected a whole number from 0 to 59"},
        BadInput{"no time at all", "/levels/1/seconds", "0", "level 1, field 'seconds': the countdown must be above 0"},
        BadInput{"missing instruction", "/levels/1/instruction", "remove", "level 1, field 'instruction': is missing"},
        BadInput{"unknown turn", "/levels/0/turns/0/turn", "\"Up\"",
                 "level 0 ('One'), field 'turns[0].turn': expected one of \"Left\", \"Right\", \"ContinueStraight\""},
        BadInput{"unknown hitch load", "/levels/0/hitch/load", "\"boat\"",
                 "level 0 ('One'), field 'hitch.load': expected one of \"trailer\", \"tanker\""},
        BadInput{"finish tag of another kind", "/levels/0/finish/tag", "\"Fin\"",
                 "level 0 ('One'), field 'finish.tag': expected one of \"Finish\", \"F1\", \"Finish2\", \"Finish3\""},
        BadInput{"unknown key in a placed thing", "/levels/0/gates/0/spin", "1",
                 "level 0 ('One'), field 'gates[0].spin': no such field"},
        BadInput{"zero size", "/levels/0/gates/0/size", "[1, 0, 1]",
                 "level 0 ('One'), field 'gates[0].size': expected [x, y, z] sizes above 0"},
        BadInput{"traffic with one point", "/levels/0/traffic/0/route", "[[0, 0]]",
                 "level 0 ('One'), field 'traffic[0].route': needs at least two points"},
        BadInput{"walker without a walk", "/levels/0/figures/1/walk", "remove",
                 "level 0 ('One'), field 'figures[1].walk': is missing for a walker"},
        BadInput{"standing figure with a walk", "/levels/0/figures/0/walk", "[[0, 0], [1, 1]]",
                 "level 0 ('One'), field 'figures[0].walk': is for walkers (\"Pi1\") only"},
        BadInput{"no levels", "/levels", "[]", "level set: 'levels' must be a non-empty array"},
        BadInput{"unknown environment kind", "/kind", "\"boats\"",
                 "level set: 'kind' must be \"mission\", \"parking\" or \"scene\""},
        BadInput{"unknown placeholder", "/template/objects/1/components/0/fields/L", "\"$level\"",
                 "template.objects.components.fields.L: unknown placeholder '$level'"},
        BadInput{"repeat without a count", "/template/objects/0/children/0", R"({"$repeat": "many", "item": {}})",
                 "template.objects.children: \"$repeat\" takes a count from 0 to 10000"},
        BadInput{"repeat with an unknown key", "/template/objects/0/children/0",
                 R"({"$repeat": 2, "item": {}, "times": 3})",
                 "template.objects.children: \"$repeat\" has no key 'times'"},
        BadInput{"number of an unknown counter", "/template/objects/0/children/0",
                 R"({"$repeat": 1, "item": {"n": {"$number": ["j*2"]}}})",
                 "template.objects.children.n: \"$number\" term 'j*2' names no counter of an enclosing repeat"},
        BadInput{"number term that does not parse", "/template/objects/0/children/0",
                 R"({"$repeat": 1, "item": {"n": {"$number": ["i+2"]}}})",
                 "template.objects.children.n: \"$number\" term 'i+2' is not counter[%m|/m][*k]"},
        BadInput{"number dividing by zero", "/template/objects/0/children/0",
                 R"({"$repeat": 1, "item": {"n": {"$number": ["i%0"]}}})",
                 "template.objects.children.n: \"$number\" term 'i%0' divides by 0"},
        BadInput{"unknown kind", "/template/kinds/wall", "{}", "template: kinds: no such kind 'wall'"},
        BadInput{"generate of an unknown part", "/template/objects/0/children/0/$generate", "\"walls\"",
                 "template.objects.children: {\"$generate\": ...} takes \"levels\" alone"}),
    [](const ::testing::TestParamInfo<BadInput>& info) {
      // Googletest accepts only letters, digits and underscores in these names and needs them
      // unique, so two descriptions must not differ in punctuation alone.
      std::string n = info.param.what;
      // The cast matters because isalnum is undefined for negative char values.
      for (char& c : n)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      return n;
    });

TEST(LevelBuilder, FilesAreReadWithTheTemplateBesideThem) {
  // The process id keeps test processes running at the same time out of each other's files.
  const auto dir = std::filesystem::temp_directory_path() / ("hauler_levels_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  // The stream is a temporary, so the file is flushed and closed at the end of the statement,
  // before the builder reads it.
  std::ofstream(dir / "set.json") << missionSet().dump();
  std::ofstream(dir / "t.json") << missionTemplate().dump();
  std::string text, error;
  EXPECT_TRUE(buildSceneFromFile(dir / "set.json", text, error)) << error;
  // Reading from files must give the same bytes as passing the same JSON in memory.
  EXPECT_EQ(text, build(missionSet(), missionTemplate()));
  // The set stays readable, so the error must name the template's full path and not the set's.
  std::filesystem::remove(dir / "t.json");
  EXPECT_FALSE(buildSceneFromFile(dir / "set.json", text, error));
  EXPECT_EQ(error, (dir / "t.json").string() + ": cannot be read");
  std::filesystem::remove_all(dir);
}

// A block written once and included by several templates: its objects are
// spliced in where the include stands, with the given texts filled in; an
// include names a file beside the template and nothing else.
TEST(LevelBuilder, IncludesSpliceAFileBesideTheTemplateWithItsTextsFilledIn) {
  const auto dir = std::filesystem::temp_directory_path() / ("hauler_include_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  Json set = missionSet();
  // A plain scene needs no levels, which leaves the template's object list as the only thing under
  // test.
  set["kind"] = "scene";
  set.erase("levels");
  std::ofstream(dir / "set.json") << set.dump();
  // The block is a list of two objects and the leaf a single object, so both forms of an included
  // file are covered.
  std::ofstream(dir / "block.json")
      << R"([{"name": "Panel", "fields": {"back": "{back}"}}, {"name": "Other", "children": [{"$include": "leaf.json"}]}])";
  std::ofstream(dir / "leaf.json") << R"({"name": "Leaf", "text": "to \"{back}\""})";
  // Rewrites the template on each call and builds again from the same set. A refusal gives a null
  // scene with the error, and a success gives the parsed scene.
  const auto withObjects = [&](const std::string& objects) {
    std::ofstream(dir / "t.json") << R"({"objects": )" + objects + "}";
    std::string text, error;
    const bool ok = buildSceneFromFile(dir / "set.json", text, error);
    return std::pair(ok ? Json::parse(text) : Json(), error);
  };

  const auto [scene, error] =
      withObjects(R"([{"name": "First"}, {"$include": "block.json", "with": {"back": "Pause \"menu\""}}])");
  ASSERT_TRUE(error.empty()) << error;
  // The first object and the block's two make three, so the included list is not nested as one
  // entry.
  ASSERT_EQ(scene["objects"].size(), 3u);
  // The quotes in the given text must come through intact, without breaking the JSON around them.
  EXPECT_EQ(scene["objects"][1]["fields"]["back"], "Pause \"menu\"");
  EXPECT_EQ(scene["objects"][2]["children"][0]["text"], "to \"{back}\"") << "a nested include has texts of its own";

  // The first two rows show that a name may lead neither above the template's directory nor into
  // one below it.
  const std::pair<const char*, const char*> refused[] = {
      {R"([{"$include": "../t.json"}])", "takes the name of a file beside the template"},
      {R"([{"$include": "sub/block.json"}])", "takes the name of a file beside the template"},
      {R"([{"$include": "block.json", "as": "x"}])", "has no key 'as'"},
      {R"([{"$include": "missing.json"}])", "cannot be read"},
      {R"([{"$include": "block.json", "with": {"back": 3}}])", "'back' must be a text"},
  };
  // Only part of each message is compared here, unlike in the refusal table.
  for (const auto& [objects, message] : refused) {
    const auto [none, why] = withObjects(objects);
    EXPECT_NE(why.find(message), std::string::npos) << objects << ": " << why;
  }
  // The file includes itself, so only the nesting limit ends the build, and it does so with an
  // error.
  std::ofstream(dir / "loop.json") << R"([{"$include": "loop.json"}])";
  EXPECT_NE(withObjects(R"([{"$include": "loop.json"}])").second.find("nests more than"), std::string::npos);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace hauler::levels
