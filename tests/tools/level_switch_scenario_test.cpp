// A level reached by switching (the scene file parsed once, later loads
// copied from its prototype, after other levels have been played) holds the
// same objects and component state as the same level loaded fresh from its
// file.

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <unordered_map>

#include "menus/MainMenu.h"
#include "tests/support/test_runtime.h"

namespace hauler {
namespace {

const std::filesystem::path kContent = HAULER_CONTENT_DIR;

// Pairs the objects and components of two scenes, walked in the same order.
class Pairing : public CopyRemap {
 public:
  std::unordered_map<const SceneObject*, SceneObject*> objects;
  std::unordered_map<const Component*, Component*> components;
  SceneObject* map(SceneObject* o) const override {
    auto it = objects.find(o);
    return it == objects.end() ? nullptr : it->second;
  }
  Component* map(Component* c) const override {
    auto it = components.find(c);
    return it == components.end() ? nullptr : it->second;
  }
};

std::string pathOf(const SceneObject& o) { return o.parent() ? pathOf(*o.parent()) + "/" + o.name() : o.name(); }

// Pairs a with b and their subtrees; the first structural difference found.
std::string pair(const SceneObject& a, SceneObject& b, Pairing& p) {
  const std::string where = pathOf(a);
  if (a.name() != b.name() || a.childCount() != b.childCount() || a.components().size() != b.components().size())
    return where + ": names, children or components differ";
  p.objects.emplace(&a, &b);
  for (std::size_t i = 0; i < a.components().size(); ++i) {
    const Component& ca = *a.components()[i];
    Component& cb = *b.components()[i];
    if (ca.typeName() != cb.typeName()) return where + ": component " + std::to_string(i) + " differs in class";
    p.components.emplace(&ca, &cb);
  }
  for (int i = 0; i < a.childCount(); ++i)
    if (std::string d = pair(*a.child(i), *b.child(i), p); !d.empty()) return d;
  return "";
}

// The state of a scene at one moment: a dormant copy of its objects (their
// declared fields copied), the live flags the copy cannot hold and the
// world's index lists in their order (the first of a find, the replays'
// button numbers). It has a registry of its own, so it outlives the runtime
// it was taken from.
struct Snapshot {
  explicit Snapshot(World& world) : copy(registry()) {
    copy.buildDormant([&] { copy.instantiate(world); });
    for (std::size_t i = 0; i < world.roots().size(); ++i) pair(*copy.roots()[i], *world.roots()[i], taken);
    for (const auto& [c, o] : taken.objects) liveObjects[c] = o->activeInScene();
    for (const auto& [c, o] : taken.components) liveComponents[c] = o->live();
    Pairing back;  // the world -> the copy
    for (std::size_t i = 0; i < world.roots().size(); ++i) pair(*world.roots()[i], *copy.roots()[i], back);
    for (const auto& [c, o] : taken.objects)
      if (!o->tag().empty() && !tagged.count(o->tag()))
        for (SceneObject* x : world.allWithTag(o->tag())) tagged[o->tag()].push_back(back.map(x));
    for (const std::string& name : registry().names())
      for (Component* x : world.componentsOfType(registry().find(name)->type())) ofType[name].push_back(back.map(x));
  }
  static const ComponentRegistry& registry() {
    static const ComponentRegistry all = [] {
      ComponentRegistry r;
      registerAllComponents(r);
      return r;
    }();
    return all;
  }
  World copy;
  Pairing taken;  // copy -> the world it was taken from
  std::unordered_map<const SceneObject*, bool> liveObjects;
  std::unordered_map<const Component*, bool> liveComponents;
  std::map<std::string, std::vector<SceneObject*>> tagged;  // by tag, in the world's order
  std::map<std::string, std::vector<Component*>> ofType;    // by class name, likewise
};

// Every difference between a snapshot and the objects paired with it.
std::vector<std::string> differences(const Snapshot& s, const Pairing& p, const World& world) {
  std::vector<std::string> out;
  for (const auto& [a, b] : p.objects) {
    const std::string where = pathOf(*a);
    if (a->tag() != b->tag() || a->activeSelf() != b->activeSelf() || s.liveObjects.at(a) != b->activeInScene() ||
        a->localPosition() != b->localPosition() || a->localEuler() != b->localEuler() ||
        a->localScale() != b->localScale() || a->keptAcrossLoads() != b->keptAcrossLoads())
      out.push_back(where + ": tag, active flags or transform differ");
  }
  for (const auto& [a, b] : p.components) {
    const std::string where = pathOf(a->object()) + ", " + a->typeName();
    if (a->enabled() != b->enabled() || s.liveComponents.at(a) != b->live())
      out.push_back(where + ": enabled or live differs");
    for (const FieldInfo& f : a->type().fields())
      if (!f.same(*a, *b, p)) out.push_back(where + "." + f.name + " differs");
  }
  for (const auto& [tag, list] : s.tagged) {
    std::vector<SceneObject*> expected;
    for (SceneObject* o : list) expected.push_back(p.map(o));
    if (world.allWithTag(tag) != expected)
      out.push_back("the objects tagged " + tag + " differ or are in another order");
  }
  for (const auto& [name, list] : s.ofType) {
    std::vector<Component*> expected;
    for (Component* c : list) expected.push_back(p.map(c));
    if (world.componentsOfType(Snapshot::registry().find(name)->type()) != expected)
      out.push_back("the components of class " + name + " differ or are in another order");
  }
  return out;
}

std::vector<std::string> compare(const Snapshot& s, World& world) {
  if (s.copy.roots().size() != world.roots().size()) return {"the number of root objects differs"};
  Pairing p;
  for (std::size_t i = 0; i < world.roots().size(); ++i)
    if (std::string d = pair(*s.copy.roots()[i], *world.roots()[i], p); !d.empty()) return {d};
  return differences(s, p, world);
}

void play(Runtime& rt, const char* scene, std::int32_t level, double seconds) {
  rt.world().random().seed(static_cast<std::uint32_t>(level + 1));  // the same draws for the same level
  MainMenu::levelNo = level;
  MainMenu::Carnum = 0;
  std::string error;
  ASSERT_TRUE(rt.load(scene, &error)) << error;
  rt.step();
  rt.press("Ok");
  rt.runSeconds(seconds);
}

void setUp(Runtime& rt, bool keepPrototypes) {
  rt.scenes().addBuilder("MainMenu", [](World& w) { w.create("Menu"); });
  for (const char* scene : {"GamePlay", "GamePlayOffroad", "GamePlayParking"})
    rt.scenes().addFile(scene, kContent / "scenes" / (std::string(scene) + ".json"));
  rt.scenes().setKeepPrototypes(keepPrototypes);
}

// Two sessions with the same history (the game's class-wide state comes out
// the same): one parses the scene file at every load, the other parses it
// once and copies its prototype at every load after other levels, the same
// file's among them, and the level before the last is of the same scene (the
// levels it did not play are taken over). The level they end on holds the
// same state.
TEST(LevelSwitch, SwitchedLevelMatchesAFreshLoadObjectByObject) {
  struct Case {
    const char* scene;
    std::int32_t level;
  } cases[] = {{"GamePlay", 36}, {"GamePlayParking", 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.scene) + " level " + std::to_string(c.level));
    auto history = [&](Runtime& rt) {
      play(rt, c.scene, 0, 4);
      play(rt, "GamePlayOffroad", 2, 2);
      play(rt, c.scene, c.level - 1, 3);
      play(rt, c.scene, c.level, 0);
    };
    std::optional<Snapshot> fresh;
    std::size_t objects = 0;
    int sequences = 0, calls = 0;
    {
      Runtime rt(test::gameOptions());
      setUp(rt, false);
      history(rt);
      fresh.emplace(rt.world());
      ASSERT_EQ(compare(*fresh, rt.world()), std::vector<std::string>{}) << "the snapshot holds the scene as it is";
      objects = rt.world().objectCount();
      sequences = rt.world().runningSequences();
      calls = rt.world().pendingCalls();
    }
    Runtime rt(test::gameOptions());
    setUp(rt, true);
    history(rt);
    EXPECT_EQ(compare(*fresh, rt.world()), std::vector<std::string>{});
    EXPECT_EQ(rt.world().objectCount(), objects);
    EXPECT_EQ(rt.world().runningSequences(), sequences);
    EXPECT_EQ(rt.world().pendingCalls(), calls);
  }
}

}  // namespace
}  // namespace hauler
