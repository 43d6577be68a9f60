// The menu's own HUD in the game's menu scene: the sound button says its
// state, the truck browser names the truck and its figures, and a truck too
// dear for the cash says how much more it needs.

#include <gtest/gtest.h>

#include "menus/MenuHud.h"
#include "tests/support/test_runtime.h"

namespace hauler {
namespace {

const std::filesystem::path kContent = HAULER_CONTENT_DIR;

TEST(MenuHudText, Shortfall) {
  EXPECT_EQ(MenuHud::shortfallText(3000, 1000), "Needs $2000 more");
  EXPECT_EQ(MenuHud::shortfallText(3000, 3000), "");
  EXPECT_EQ(MenuHud::shortfallText(0, 0), "");
  EXPECT_EQ(MenuHud::shortfallText(2147483647, -2147483647 - 1), "Needs $4294967295 more");
}

TEST(MenuHud, SoundStateTruckNamesAndTheCashANewTruckNeeds) {
  Runtime rt(test::gameOptions());
  std::string error;
  ASSERT_TRUE(rt.scenes().loadBuildList(kContent / "build.json", error)) << error;
  rt.settings().set("Cash", 1000);
  ASSERT_TRUE(rt.load("MainMenu"));
  rt.step(2);
  auto label = [&](const char* path) {
    SceneObject* o = rt.world().findNamed(path);
    return o && o->get<TextLabel>() ? o->get<TextLabel>()->text : std::string("(not showing)");
  };
  // The menu's top corners: the cash with its sign on the right, and on the
  // left, under the banner, no bare "0" of a coin total nothing writes.
  const std::pair<const char*, const char*> corner[] = {{"CashLabel", "$1000"}, {"Coins", ""}};
  for (const auto& [path, text] : corner) EXPECT_EQ(label(path), text) << path;
  auto* sound = rt.world().findNamed("Sound")->get<ButtonWidget>();
  EXPECT_EQ(sound->label, "Sound: on");
  ASSERT_TRUE(rt.press("Sound"));
  rt.step();
  EXPECT_EQ(sound->label, "Sound: off");

  for (const char* button : {"Play", "MST"}) {
    ASSERT_TRUE(rt.press(button)) << button;
    rt.runSeconds(1.2);
  }
  EXPECT_EQ(label("TruckName"), "Runabout");
  EXPECT_EQ(label("TruckFigures"), "Top speed 90 km/h, 55 kW");
  EXPECT_EQ(label("Shortfall"), "");  // owned
  ASSERT_TRUE(rt.press("Right"));
  rt.runSeconds(1.2);
  EXPECT_EQ(label("TruckName"), "Courier");
  EXPECT_EQ(label("Shortfall"), "Needs $2000 more");
  ASSERT_TRUE(rt.press("Buy"));
  rt.step();
  EXPECT_EQ(rt.settings().get("Cash"), 1000);  // too dear: nothing bought, and the screen said why
}

}  // namespace
}  // namespace hauler
