// The options screen in the game's own menu: every option set through its
// buttons is kept in the store; after a restart on the same save folder the
// values are read back and applied (the drive camera's view, the music left
// off).

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "engine/sqlite_store.h"
#include "menus/MainMenu.h"
#include "platform/audio.h"
#include "platform/game_options.h"
#include "platform/ui.h"
#include "platform/vehicle.h"
#include "tests/support/test_runtime.h"

namespace hauler {
namespace {

namespace fs = std::filesystem;
const fs::path kContent = HAULER_CONTENT_DIR;

class OptionsScenario : public ::testing::Test {
 protected:
  void TearDown() override { fs::remove_all(dir_); }
  std::unique_ptr<Runtime> start() {
    RuntimeOptions o = test::gameOptions();
    o.settings = SqliteStore::open(dir_ / "settings.db").store;
    auto rt = std::make_unique<Runtime>(std::move(o));
    std::string error;
    if (!rt->scenes().loadBuildList(kContent / "build.json", error)) ADD_FAILURE() << error;
    return rt;
  }
  static std::string text(Runtime& rt, const char* name) {
    const SceneObject* o = rt.world().findNamed(name);
    return o && o->get<TextLabel>() ? o->get<TextLabel>()->text : "<none>";
  }
  const fs::path dir_ = fs::temp_directory_path() / ("hauler_options_" + std::to_string(::getpid()));
};

TEST_F(OptionsScenario, EveryOptionIsKeptAndAppliedAfterARestart) {
  {
    const std::unique_ptr<Runtime> rt = start();
    ASSERT_TRUE(rt->load("MainMenu"));
    rt->step();
    ASSERT_TRUE(rt->press("Options"));
    rt->step();
    ASSERT_NE(rt->world().findNamed("OptionsPanal"), nullptr);
    EXPECT_EQ(rt->world().findNamed("MainMenuPanal"), nullptr);
    EXPECT_EQ(text(*rt, "MusicValue"), "80 %");
    for (const char* button :
         {"MusicDown", "MusicDown", "MusicDown", "EffectsDown", "SensitivityUp", "SensitivityUp", "SensitivityUp",
          "SensitivityUp", "SensitivityUp", "SensitivityUp", "CameraNext", "LanguageNext", "GraphicsNext"})
      ASSERT_TRUE(rt->press(button)) << button;
    EXPECT_EQ(text(*rt, "MusicValue"), "50 %");
    EXPECT_EQ(text(*rt, "EffectsValue"), "90 %");
    EXPECT_EQ(text(*rt, "SensitivityValue"), "150 %");  // held at its top
    EXPECT_EQ(text(*rt, "CameraValue"), "Cab");
    EXPECT_EQ(text(*rt, "LanguageValue"), "Deutsch");
    EXPECT_EQ(text(*rt, "GraphicsValue"), "Low");  // from high, round to the first
    ASSERT_TRUE(rt->press("Back"));
    rt->step();
    ASSERT_NE(rt->world().findNamed("MainMenuPanal"), nullptr);
    ASSERT_TRUE(rt->press("Sound"));  // the music off, kept too
    rt->step();
  }

  const std::unique_ptr<Runtime> rt = start();
  const std::pair<GameOption, std::int32_t> kept[] = {{GameOption::MusicVolume, 50},  {GameOption::EffectsVolume, 90},
                                                      {GameOption::Sensitivity, 150}, {GameOption::Camera, 1},
                                                      {GameOption::Language, 1},      {GameOption::Music, 0},
                                                      {GameOption::Graphics, 0}};
  for (const auto& [option, value] : kept)
    EXPECT_EQ(readOption(rt->settings(), option), value) << optionInfo(option).key;

  ASSERT_TRUE(rt->load("MainMenu"));
  rt->step();
  const SceneObject* music = rt->world().findNamed("Music");
  ASSERT_NE(music, nullptr);
  EXPECT_FALSE(music->get<SoundPlayer>()->isPlaying());

  MainMenu::levelNo = 0;
  MainMenu::Carnum = 0;
  ASSERT_TRUE(rt->load("GamePlay"));
  rt->step();
  const CameraViewSwitch* view = rt->world().findFirst<CameraViewSwitch>();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->view, CameraView::Cab);
}

TEST(GameOptions, AbsentAndOutOfRangeValuesReadAsDefaultsAndBounds) {
  RuntimeOptions o = test::gameOptions();
  Runtime rt(std::move(o));
  for (const GameOptionInfo& info : kGameOptions) EXPECT_EQ(readOption(rt.settings(), info.option), info.byDefault);
  rt.settings().set("Option_MusicVolume", 250);
  rt.settings().set("Option_Language", -3);
  EXPECT_EQ(readOption(rt.settings(), GameOption::MusicVolume), 100);
  EXPECT_EQ(readOption(rt.settings(), GameOption::Language), 0);
}

}  // namespace
}  // namespace hauler
