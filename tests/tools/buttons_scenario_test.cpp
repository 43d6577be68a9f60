// Every button of every scene of the build is wired to a method that exists
// and runs without a diagnostic: each is clicked (and pressed and released)
// in a freshly loaded scene, with its panel opened. One runtime per scene
// loads it again for each button, as the game does when a scene is opened
// again (the file is parsed once), with the store emptied, the time scale
// and the sound as at the start.

#include <gtest/gtest.h>

#include "ads/HideButtons.h"
#include "engine/game_settings.h"
#include "engine/memory_store.h"
#include "menus/MainMenu.h"
#include "platform/audio.h"
#include "platform/ui.h"
#include "tests/support/test_runtime.h"

namespace hauler {
namespace {

const std::filesystem::path kContent = HAULER_CONTENT_DIR;

// The child indices from the root down, which find the same object again in
// a fresh load of the scene (names repeat: every panel has its "Back").
std::vector<int> indexPath(const SceneObject& o) {
  std::vector<int> path;
  for (const SceneObject* at = &o; at->parent(); at = at->parent())
    for (int i = 0; i < at->parent()->childCount(); ++i)
      if (at->parent()->child(i) == at) path.insert(path.begin(), i);
  return path;
}

void collectButtons(const SceneObject& o, std::vector<const SceneObject*>& out) {
  if (o.get<ButtonWidget>()) out.push_back(&o);
  for (int i = 0; i < o.childCount(); ++i) collectButtons(*o.child(i), out);
}

class SceneButtons : public ::testing::Test {
 protected:
  std::unique_ptr<Runtime> start() {
    RuntimeOptions o = test::gameOptions();
    auto store = std::make_unique<MemoryStore>();
    store_ = store.get();
    o.settings = std::move(store);
    auto rt = std::make_unique<Runtime>(std::move(o));
    std::string error;
    EXPECT_TRUE(rt->scenes().loadBuildList(kContent / "build.json", error)) << error;
    // The game's shipped settings: the store pages the cross-promotion opens.
    EXPECT_TRUE(loadGameSettings(kContent / "settings.json", rt->world().config(), error, true)) << error;
    return rt;
  }
  void open(Runtime& rt, const std::string& scene) {
    *store_ = MemoryStore();
    rt.world().clock().setTimeScale(1);
    rt.world().audio().setPaused(false);
    rt.log().clear();
    MainMenu::levelNo = 0;
    MainMenu::Carnum = 0;
    std::string error;
    EXPECT_TRUE(rt.load(scene, &error)) << error;
    rt.step();
  }
  MemoryStore* store_ = nullptr;
};

TEST_F(SceneButtons, EveryButtonRunsWithNoDiagnostic) {
  for (const char* scene : {"MainMenu", "GamePlay", "GamePlayOffroad", "GamePlayParking"}) {
    const std::unique_ptr<Runtime> rt = start();
    // Each button by its root's name and the child path below it: roots kept
    // across loads (the ad manager) stay in front, so root indices move.
    std::vector<std::pair<std::string, std::vector<int>>> buttons;
    open(*rt, scene);
    for (const auto& root : rt->world().roots()) {
      std::vector<const SceneObject*> found;
      collectButtons(*root, found);
      for (const SceneObject* b : found) buttons.emplace_back(root->name(), indexPath(*b));
    }
    ASSERT_FALSE(buttons.empty()) << scene;
    for (const auto& [rootName, path] : buttons) {
      open(*rt, scene);
      SceneObject* o = nullptr;
      for (const auto& root : rt->world().roots())
        if (root->name() == rootName) o = root.get();
      ASSERT_NE(o, nullptr) << scene << ": root '" << rootName << "' after a new load";
      o->setActive(true);
      for (int index : path) {
        o = o->child(index);
        o->setActive(true);
      }
      SCOPED_TRACE(std::string(scene) + ": button '" + o->name() + "'");
      auto* button = o->get<ButtonWidget>();
      const bool pressed = button->press(), released = button->release(), clicked = button->click();
      EXPECT_TRUE(pressed || released || clicked) << "the button is bound to nothing or cannot be used";
      rt->step(2);
      for (const LogLine& line : rt->log().lines()) EXPECT_NE(line.level, LogLine::Level::Diagnostic) << line.text;
    }
  }
}

// The pause panel's "Hide buttons" and "Show buttons" hide and show the faces
// of the driving screen's buttons (HideButtons on the driving canvas); the
// buttons stay on screen and keep working.
TEST_F(SceneButtons, ThePausePanelHidesAndShowsTheDrivingButtonsFaces) {
  for (const char* scene : {"GamePlay", "GamePlayOffroad"}) {
    SCOPED_TRACE(scene);
    const std::unique_ptr<Runtime> rt = start();
    open(*rt, scene);
    ASSERT_TRUE(rt->press("Ok"));
    rt->step();
    SceneObject* canvas = rt->world().findNamed("DriveCanvas");
    ASSERT_NE(canvas, nullptr);
    ASSERT_EQ(HideButtons::Instance.get(), canvas->get<HideButtons>());
    auto faces = [&](bool shown) {
      for (const char* name : {"Camera", "Pause", "Horn"}) {
        SceneObject* button = canvas->findChild(name);
        ASSERT_NE(button, nullptr) << name;
        EXPECT_EQ(button->get<ImageWidget>()->enabled(), shown) << name;
        EXPECT_TRUE(button->activeInScene()) << name;
        EXPECT_TRUE(button->get<ButtonWidget>()->live()) << name;
      }
    };
    faces(true);
    for (bool hide : {true, false}) {
      ASSERT_TRUE(rt->press("Pause"));
      ASSERT_TRUE(rt->press(hide ? "HideButtons" : "ShowButtons"));
      ASSERT_TRUE(rt->press("Resume"));
      rt->step();
      faces(!hide);
      EXPECT_TRUE(rt->press("Camera")) << "a button without its face still works";
    }
    for (const LogLine& line : rt->log().lines()) EXPECT_NE(line.level, LogLine::Level::Diagnostic) << line.text;
  }
}

}  // namespace
}  // namespace hauler
