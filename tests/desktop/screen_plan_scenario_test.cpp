// Every panel of every scene of the game, laid out at 16:9, 19.5:9, 4:3 and
// in portrait with the banners that the ad hooks show in that state: no
// control (button, slider, driving control) or HUD item lies under a banner
// or on another control, and each stays on screen.

#include <gtest/gtest.h>

#include <functional>
#include <sstream>

#include "engine/desktop/ad_overlay.h"
#include "engine/desktop/screen_plan.h"
#include "engine/desktop/ui_overlay.h"
#include "engine/desktop/walk_controls.h"
#include "menus/MainMenu.h"
#include "missions/GameManager.h"
#include "missions/GameManagerParking.h"
#include "missions/OffroadGameManager.h"
#include "tests/support/test_runtime.h"

namespace hauler {
namespace {

const std::filesystem::path kContent = HAULER_TEST_CONTENT_DIR;

struct Ratio {
  const char* name;
  ScreenLayout screen;
};
const Ratio kRatios[] = {{"16:9", {1280, 720}}, {"19.5:9", {1560, 720}}, {"4:3", {960, 720}}, {"portrait", {405, 720}}};

struct Item {
  std::string name;
  PixelRect rect;
  bool control;
};

std::string describe(const PixelRect& r) {
  std::ostringstream s;
  s << "(" << r.x0 << "," << r.y0 << ")-(" << r.x1 << "," << r.y1 << ")";
  return s.str();
}

// The faults of the frame as laid out on one screen, one line each.
std::vector<std::string> layoutFaults(Runtime& rt, const ScreenLayout& screen) {
  FrameScene scene = gatherScene(rt.world());
  UiOverlay ui(kContent);
  AdOverlay ads(rt.primaryAds(), rt.secondaryAds());
  const std::vector<PixelRect> banners = ads.visibleBanners(screen);
  ui.layOut(scene, screen, banners);
  std::vector<Item> items;
  for (std::size_t i = 0; i < scene.widgets.size(); ++i) {
    const PlacedWidget& p = scene.widgets[i];
    const PlanRole role = roleOf(*p.widget);
    if (p.layer < scene.coverLayer || (role != PlanRole::Control && role != PlanRole::Hud)) continue;
    items.push_back({p.widget->object().name(), scene.rects[i], role == PlanRole::Control});
  }
  for (const ShownControl& c : scene.controls) items.push_back({UiOverlay::labelOf(c.pedal), c.rect, true});
  WalkControls walk;
  walk.layOut(scene, rt.input(), screen, banners);
  if (walk.shown())
    for (WalkControls::Part part : WalkControls::kParts)
      items.push_back({std::string("walk ") + WalkControls::labelOf(part), walk.rect(part), true});
  std::vector<std::string> faults;
  for (std::size_t i = 0; i < items.size(); ++i) {
    const Item& a = items[i];
    if (a.rect.x0 < -0.5f || a.rect.y0 < -0.5f || a.rect.x1 > screen.width + 0.5f || a.rect.y1 > screen.height + 0.5f)
      faults.push_back(a.name + " leaves the screen " + describe(a.rect));
    for (const PixelRect& b : banners)
      if (overlaps(a.rect, b)) faults.push_back(a.name + " " + describe(a.rect) + " under a banner " + describe(b));
    for (std::size_t j = i + 1; j < items.size(); ++j)
      if ((a.control || items[j].control) && overlaps(a.rect, items[j].rect))
        faults.push_back(a.name + " " + describe(a.rect) + " on " + items[j].name + " " + describe(items[j].rect));
  }
  return faults;
}

void expectClear(Runtime& rt, const std::string& state) {
  for (const Ratio& r : kRatios)
    for (const std::string& f : layoutFaults(rt, r.screen)) ADD_FAILURE() << state << " at " << r.name << ": " << f;
}

class ScreenPlanTest : public ::testing::Test {
 protected:
  ScreenPlanTest() : rt(test::gameOptions()) {
    std::string error;
    EXPECT_TRUE(rt.scenes().loadBuildList(kContent / "build.json", error)) << error;
    // Start-up leaves the ad manager in place, as in the game.
    EXPECT_TRUE(rt.load(rt.scenes().nameAt(0)));
    rt.runSeconds(7);
  }
  // Long enough for banners to load and show, interstitials to be closed
  // (a full-screen ad covers everything and is not laid out).
  void settle(double seconds = 2) {
    rt.runSeconds(seconds);
    rt.primaryAds().closeFullScreenAd();
    rt.secondaryAds().closeFullScreenAd();
    rt.runSeconds(1);
  }
  void openLevel(const char* scene, int level, int truck) {
    MainMenu::levelNo = level;
    MainMenu::Carnum = truck;
    ASSERT_TRUE(rt.load(scene));
    settle();
  }
  Runtime rt;
};

// The menu's panels, each on its own as its buttons open it.
TEST_F(ScreenPlanTest, EveryMenuPanelKeepsClearOfBannersAndOtherControls) {
  ASSERT_EQ(rt.world().activeSceneName(), "MainMenu");
  std::vector<SceneObject*> panels;
  for (const auto& root : rt.world().roots())
    if (root->childCount() > 0 && !root->keptAcrossLoads() && root->name() != "LoadingPanal")
      panels.push_back(root.get());
  settle();
  expectClear(rt, "MainMenu");
  for (SceneObject* panel : panels) {
    for (SceneObject* other : panels) other->setActive(other == panel);
    settle();
    expectClear(rt, "MainMenu/" + panel->name());
  }
}

struct LevelCase {
  const char* scene;
  int level, truck;
};

class LevelScreenPlanTest : public ScreenPlanTest, public ::testing::WithParamInterface<LevelCase> {};

// A mission level through its states: briefing, driving, paused, complete;
// and failed.
TEST_P(LevelScreenPlanTest, EveryStateKeepsClearOfBannersAndOtherControls) {
  const LevelCase& c = GetParam();
  openLevel(c.scene, c.level, c.truck);
  auto manager = [&]() -> LevelRunManager* {
    if (std::string(c.scene) == "GamePlay") return GameManager::instance.get();
    return OffroadGameManager::instance.get();
  };
  ASSERT_NE(manager(), nullptr);
  expectClear(rt, std::string(c.scene) + " briefing");
  ASSERT_TRUE(rt.press("Ok"));
  settle();
  expectClear(rt, std::string(c.scene) + " driving");
  ASSERT_TRUE(rt.press("Pause"));
  settle();
  expectClear(rt, std::string(c.scene) + " paused");
  ASSERT_TRUE(rt.press("Resume"));
  settle();
  manager()->LevelComp();
  settle();
  expectClear(rt, std::string(c.scene) + " complete");

  openLevel(c.scene, c.level, c.truck);
  ASSERT_TRUE(rt.press("Ok"));
  settle();
  manager()->LevelFailed();
  settle();
  expectClear(rt, std::string(c.scene) + " failed");
}

INSTANTIATE_TEST_SUITE_P(Levels, LevelScreenPlanTest,
                         ::testing::Values(LevelCase{"GamePlay", 0, 0}, LevelCase{"GamePlay", 20, 3},
                                           LevelCase{"GamePlayOffroad", 40, 6}),
                         [](const ::testing::TestParamInfo<LevelCase>& i) {
                           return std::string(i.param.scene) + "_" + std::to_string(i.param.level);
                         });

TEST_F(ScreenPlanTest, EveryParkingStateKeepsClearOfBannersAndOtherControls) {
  openLevel("GamePlayParking", 0, 0);
  ASSERT_NE(GameManagerParking::instance.get(), nullptr);
  expectClear(rt, "parking driving");
  ASSERT_TRUE(rt.press("Pause"));
  settle();
  expectClear(rt, "parking paused");
  ASSERT_TRUE(rt.press("Resume"));
  settle();
  GameManagerParking::instance->LevelComp();
  settle();
  expectClear(rt, "parking complete");
  openLevel("GamePlayParking", 0, 0);
  GameManagerParking::instance->LevelFailed();
  settle();
  expectClear(rt, "parking failed");
  openLevel("GamePlayParking", 20, 3);  // the big truck's levels start on foot
  ASSERT_TRUE(rt.input().pointerLocked());
  expectClear(rt, "parking on foot");
}

}  // namespace
}  // namespace hauler
