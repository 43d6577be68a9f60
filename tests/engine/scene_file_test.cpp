// Scene files: what a good file builds, and a clear message for every kind
// of bad one.

#include "engine/scene_file.h"

#include <gtest/gtest.h>

#include "engine/runtime.h"
#include "platform/audio.h"
#include "platform/path_mover.h"
#include "platform/ui.h"

namespace hauler {
namespace {

// Loads scenes from text held in memory, so the cases need no scene files on disk.
class SceneFileTest : public ::testing::Test {
 protected:
  bool loadText(const std::string& text, std::string& error) {
    // Each text gets a name of its own. GoogleTest builds a new fixture for every test, so the
    // first text loaded in a test is "Scene0", and the error messages expected below begin with
    // that name.
    const std::string name = "Scene" + std::to_string(counter_++);
    rt.scenes().addText(name, text);
    return rt.load(name, &error);
  }

  Runtime rt;
  int counter_ = 0;
};

// One scene covers both ways to name an object: "p0" is an id and "Route/P1" is a path from a
// root. The clip goes by its key in the asset table and must come out as that entry's file and
// length.
TEST_F(SceneFileTest, BuildsObjectsComponentsFieldsAndReferences) {
  const std::string text = R"({
    "assets": {"sounds": {"horn": {"file": "sounds/horn.wav", "length": 0.5}}},
    "objects": [
      {"name": "Route", "children": [{"name": "P0", "id": "p0", "position": [0, 0, 10]},
                                     {"name": "P1", "position": [5, 0, 10]}]},
      {"name": "Car", "tag": "Player", "rotation": [0, 45, 0], "active": false,
       "components": [
         {"type": "PathMover", "fields": {"waypoints": ["p0", "Route/P1"], "speed": 3.5, "loop": false}},
         {"type": "SoundPlayer", "enabled": false, "fields": {"clip": "horn"}}
       ]}
    ]})";
  std::string error;
  ASSERT_TRUE(loadText(text, error)) << error;
  World& w = rt.world();
  // P0 and P1 are children of Route, so only Route and Car are roots, in the order of the file.
  ASSERT_EQ(w.roots().size(), 2u);
  SceneObject& car = *w.roots()[1];
  EXPECT_EQ(car.tag(), "Player");
  EXPECT_FALSE(car.activeSelf());
  // The angle is compared with a tolerance, while 3.5 and 0.5 further down are compared exactly
  // because a binary float holds them without rounding.
  EXPECT_NEAR(car.localEuler().y, 45, 1e-6);
  auto* mover = car.get<PathMover>();
  ASSERT_NE(mover, nullptr);
  EXPECT_EQ(mover->speed, 3.5f);
  EXPECT_FALSE(mover->loop);
  // Stops the test before the indexing below could run past the end of a shorter list.
  ASSERT_EQ(mover->waypoints.size(), 2u);
  EXPECT_EQ(mover->waypoints[0]->name(), "P0");
  EXPECT_EQ(mover->waypoints[1]->name(), "P1");
  // The component is found although it is disabled and its object inactive.
  auto* sound = car.get<SoundPlayer>();
  EXPECT_FALSE(sound->enabled());
  EXPECT_EQ(sound->clip.file, "sounds/horn.wav");
  EXPECT_EQ(sound->clip.length, 0.5f);
}

// References by path are looked up when met; a file whose lookups would
// look at too many objects (many of one name) gets its paths indexed once.
// Either way the first object in creation order with the path is meant,
// also when a name holds a '/' itself.
TEST_F(SceneFileTest, ReferencesByPathMeanTheFirstObjectWithThePath) {
  // The two counts aim at the two ways of looking up. With 3000 objects ahead of the match, 51
  // references found by a plain walk would visit over 150,000 objects; with 3 they visit a few
  // hundred.
  for (const int sameNamed : {3, 3000}) {
    std::string text = R"({"objects": [)";
    // These objects match the first part of "a/b" but have no children, so a lookup that settled
    // for the first "a" would find nothing.
    for (int i = 0; i < sameNamed; ++i) text += R"({"name": "a"},)";
    // The second "b" has no tag, so choosing it instead of its sibling would show up as an empty
    // tag.
    text += R"({"name": "a", "children": [{"name": "b", "tag": "first"}, {"name": "b"}]},)";
    text += R"({"name": "a", "children": [{"name": "b", "tag": "later"}]},)";
    // This root's own name reads the same as the path wanted. It is created after the tagged
    // child, so it must lose.
    text += R"({"name": "a/b", "tag": "slash"},)";
    text += R"({"name": "Mover", "components": [{"type": "PathMover", "fields": {"waypoints": [)";
    // Fifty references with a comma after them and a last one without make 51.
    for (int i = 0; i < 50; ++i) text += R"("a/b", )";
    text += R"("a/b"]}}]}]})";
    std::string error;
    ASSERT_TRUE(loadText(text, error)) << error;
    const auto* mover = rt.world().findNamed("Mover")->get<PathMover>();
    ASSERT_EQ(mover->waypoints.size(), 51u);
    for (const auto& w : mover->waypoints) EXPECT_EQ(w->tag(), "first") << sameNamed;

    // Cuts the text at the last "a/b", which is the final waypoint, and ends it with "a/c"
    // instead. The 50 references before it still resolve, so only the last can cause the refusal.
    const std::string missing = text.substr(0, text.rfind("\"a/b\"")) + R"("a/c"]}}]}]})";
    EXPECT_FALSE(loadText(missing, error));
    // Only part of the message is compared, because the scene's number in front of it differs
    // between the two passes.
    EXPECT_NE(error.find("field 'waypoints': no object with id or path 'a/c' in this scene"), std::string::npos)
        << error;
  }
}

TEST_F(SceneFileTest, ButtonBindingsAndComponentReferencesAreChecked) {
  // The button's binding names an object, a component on it and a method, all as text. Manager's
  // SoundPlayer is given no clip; the press is still expected in the audio journal.
  const std::string good = R"({"objects": [
      {"name": "Manager", "components": [{"type": "SoundPlayer"}]},
      {"name": "Ok", "components": [{"type": "ButtonWidget", "fields": {
          "onClick": {"target": "Manager", "component": "SoundPlayer", "method": "play"},
          "rect": {"anchor": [0.5, 1], "offset": [0, -60], "size": [200, 80]}}}]}]})";
  std::string error;
  ASSERT_TRUE(loadText(good, error)) << error;
  auto* button = rt.world().findNamed("Ok")->get<ButtonWidget>();
  EXPECT_EQ(button->rect.anchorY, 1.0f);
  EXPECT_EQ(button->rect.width, 200.0f);
  rt.step();
  EXPECT_TRUE(rt.press("Ok"));
  // One journal entry shows that the press went through the binding and reached play() on the
  // other object, and did so once.
  EXPECT_EQ(rt.audio().journal().size(), 1u);
}

// A scene text that must be refused, with the whole message expected for it.
struct BadFile {
  const char* what;
  const char* text;
  // The '?' stands where the scene's number goes; the test fills it in.
  const char* message;
};

// SceneFileTest already derives from ::testing::Test, so the parameter comes from
// WithParamInterface. TestWithParam would bring in a second Test base.
class BadSceneFiles : public SceneFileTest, public ::testing::WithParamInterface<BadFile> {};

TEST_P(BadSceneFiles, AreRejectedWithAMessageNamingThePlace) {
  std::string error;
  // This scene is made by a builder and not by loadText(), so the counter stays at 0 and the bad
  // file becomes "Scene0".
  rt.scenes().addBuilder("Before", [](World& w) { w.create("Survivor"); });
  ASSERT_TRUE(rt.load("Before"));
  EXPECT_FALSE(loadText(GetParam().text, error));
  std::string expected = GetParam().message;
  // Only the first '?' is replaced. A row without one would make replace() throw, since find()
  // then gives npos.
  expected.replace(expected.find('?'), 1, "0");
  EXPECT_EQ(error, expected);
  // The running scene is kept.
  EXPECT_NE(rt.world().findNamed("Survivor"), nullptr);
  // The count catches objects of the refused scene left behind in the world, which finding
  // Survivor alone would not.
  EXPECT_EQ(rt.world().objectCount(), 1u);
}

// Most rows break one rule in an otherwise good file, and the message must lead to the place: a
// nested object is named by its path, "A/B", and a repeated id is blamed on the second object
// using it. The layer 3000000000 is whole but above 2147483647, the highest 32-bit signed value.
INSTANTIATE_TEST_SUITE_P(
    Table, BadSceneFiles,
    ::testing::Values(
        BadFile{"not json", "{\"objects\": [",
                "Scene?: not valid JSON at line 1, column 14: unexpected end of input; expected a value"},
        BadFile{"not an object", "[1, 2]", "Scene?: a scene file must hold a JSON object"},
        BadFile{"no objects", "{}", "Scene?: 'objects' must be an array"},
        BadFile{"unknown top key", R"({"objects": [], "extra": 1})", "Scene?: unknown key 'extra'"},
        BadFile{"object without name", R"({"objects": [{"tag": "x"}]})",
                "Scene?: under 'the root': an object needs a name"},
        BadFile{"unknown object key", R"({"objects": [{"name": "A", "colour": 1}]})",
                "Scene?: object 'A': unknown key 'colour'"},
        BadFile{"bad position", R"({"objects": [{"name": "A", "position": [1, 2]}]})",
                "Scene?: object 'A': 'position' expects an array of 3 numbers"},
        BadFile{"unknown component", R"({"objects": [{"name": "A", "components": [{"type": "Nope"}]}]})",
                "Scene?: object 'A', component 'Nope': no such component class"},
        BadFile{"unknown field",
                R"({"objects": [{"name": "A", "components": [{"type": "PathMover", "fields": {"sped": 1}}]}]})",
                "Scene?: object 'A', component 'PathMover', field 'sped': no such field"},
        BadFile{
            "wrong field type",
            R"({"objects": [{"name": "A", "children": [{"name": "B", "components": [{"type": "PathMover", "fields": {"speed": "fast"}}]}]}]})",
            "Scene?: object 'A/B', component 'PathMover', field 'speed': expected a number"},
        BadFile{
            "missing reference",
            R"({"objects": [{"name": "A", "components": [{"type": "PathMover", "fields": {"waypoints": ["ghost"]}}]}]})",
            "Scene?: object 'A', component 'PathMover', field 'waypoints': no object with id or path 'ghost' in this "
            "scene"},
        BadFile{
            "reference without the component",
            R"({"objects": [{"name": "A", "components": [{"type": "ButtonWidget", "fields": {"onClick": {"target": "A", "component": "X", "method": 3}}}]}]})",
            "Scene?: object 'A', component 'ButtonWidget', field 'onClick': expected text"},
        BadFile{
            "integer out of range",
            R"({"objects": [{"name": "A", "components": [{"type": "ImageWidget", "fields": {"layer": 3000000000}}]}]})",
            "Scene?: object 'A', component 'ImageWidget', field 'layer': expected a 32-bit whole number"},
        BadFile{"unknown asset",
                R"({"objects": [{"name": "A", "components": [{"type": "SoundPlayer", "fields": {"clip": "horn"}}]}]})",
                "Scene?: object 'A', component 'SoundPlayer', field 'clip': no sound asset named 'horn'"},
        BadFile{"asset outside the content folder",
                R"({"assets": {"sounds": {"x": {"file": "../../etc/passwd"}}}, "objects": []})",
                "Scene?: assets.sounds 'x': file '../../etc/passwd' must be a relative path inside the content folder"},
        BadFile{"absolute asset path", R"({"assets": {"sprites": {"x": {"file": "/etc/passwd"}}}, "objects": []})",
                "Scene?: assets.sprites 'x': file '/etc/passwd' must be a relative path inside the content folder"},
        BadFile{"material texture outside the content folder",
                R"({"assets": {"materials": {"m": {"texture": "textures/../../../root/.ssh/id_rsa"}}}, "objects": []})",
                "Scene?: assets.materials 'm': texture 'textures/../../../root/.ssh/id_rsa' must be a relative path "
                "inside the content folder"},
        BadFile{"duplicate id", R"({"objects": [{"name": "A", "id": "x"}, {"name": "B", "id": "x"}]})",
                "Scene?: object 'B': id 'x' is used twice"}),
    [](const ::testing::TestParamInfo<BadFile>& info) {
      // Turns "bad position" into "bad_position", since GoogleTest refuses spaces in test names.
      // Rows need descriptions that still differ after this.
      std::string n = info.param.what;
      for (char& c : n)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      return n;
    });

// Asset files may only name a place inside the content folder.
TEST(ContentRelativePath, StaysInsideTheContentFolder) {
  const struct {
    // A std::string keeps the row with a NUL byte whole. Its length of 17 is written out, as the
    // text would otherwise end after "sounds/a" and be a good path.
    std::string path;
    bool inside;
  } cases[] = {
      {"sounds/horn.wav", true},
      {"./sprites/lock.png", true},
      {"sounds//horn.wav", true},
      {"..hidden/a.wav", true},  // ".." only as a whole part leaves the folder
      {"a..b/c.wav", true},
      {"", false},
      {"/etc/passwd", false},
      {"//server/share/x", false},
      {"..", false},
      {"../x.wav", false},
      {"sounds/..", false},
      {"sounds/../../x.wav", false},
      {"sounds/./../../x.wav", false},
      {"\\\\server\\share", false},
      {"sounds\\..\\..\\x.wav", false},
      {"C:/Windows/x.wav", false},
      {"C:x.wav", false},
      {"file:///etc/passwd", false},
      {std::string("sounds/a\0/../../x", 17), false},
  };
  for (const auto& c : cases) EXPECT_EQ(isContentRelativePath(c.path), c.inside) << c.path;
}

// 300 levels against a limit of 200. Every level adds an object and an array to the JSON, about
// 600 levels of nesting there, yet the message expected is the one about scene objects, so the
// JSON reader's own depth limit must not be hit first.
TEST_F(SceneFileTest, DeeplyNestedInputIsRefusedNotOverflowed) {
  std::string deep = R"({"objects": [)";
  for (int i = 0; i < 300; ++i) deep += R"({"name": "n", "children": [)";
  // Closes what the loop above opened, one array and one object a level. The text is complete
  // JSON, so its depth is the only reason left to refuse it.
  for (int i = 0; i < 300; ++i) deep += "]}";
  deep += "]}";
  std::string error;
  EXPECT_FALSE(loadText(deep, error));
  EXPECT_EQ(error, "Scene0: objects nested deeper than 200");
}

}  // namespace
}  // namespace hauler
