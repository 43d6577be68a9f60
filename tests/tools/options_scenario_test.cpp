// The options screen in the game's own menu and a level's pause panel:
// every option set through its buttons (driving keys included) is kept in
// the store; after a restart on the same save folder the values are read
// back and applied (the drive camera's view, the music left off).

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "engine/sqlite_store.h"
#include "menus/MainMenu.h"
#include "platform/audio.h"
#include "platform/game_options.h"
#include "platform/key_bindings.h"
#include "platform/ui.h"
#include "platform/vehicle.h"
#include "tests/support/test_runtime.h"

namespace hauler {
namespace {

namespace fs = std::filesystem;
const fs::path kContent = HAULER_CONTENT_DIR;

// Each start() opens a new runtime on the same settings file under dir_, so calling it twice
// within a test plays a restart. What the options screen saved reaches the second runtime through
// that file.
class OptionsScenario : public ::testing::Test {
 protected:
  // Runs after the test body has returned and its local runtime is gone. The tests of one process
  // share the folder name, so removing it gives the next test an empty store.
  void TearDown() override { fs::remove_all(dir_); }
  std::unique_ptr<Runtime> start() {
    RuntimeOptions o = test::gameOptions();
    o.settings = SqliteStore::open(dir_ / "settings.db").store;
    auto rt = std::make_unique<Runtime>(std::move(o));
    std::string error;
    // ASSERT_* returns void and cannot be used in a function with a result, so a failed load is
    // recorded here and the runtime is returned all the same.
    if (!rt->scenes().loadBuildList(kContent / "build.json", error)) ADD_FAILURE() << error;
    return rt;
  }
  static std::string text(Runtime& rt, const char* name) {
    const SceneObject* o = rt.world().findNamed(name);
    return o && o->get<TextLabel>() ? o->get<TextLabel>()->text : "<none>";
  }
  // The process id keeps test processes that run at the same time out of each other's settings.
  const fs::path dir_ = fs::temp_directory_path() / ("hauler_options_" + std::to_string(::getpid()));
};

TEST_F(OptionsScenario, EveryOptionIsKeptAndAppliedAfterARestart) {
  {
    // This runtime lives only in the inner block: it is destroyed before the second start() opens
    // the same settings file.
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
    // The test calls no step() between the presses and these reads, so the labels must follow the
    // buttons at once. Three presses of MusicDown take 80 to 50, 10 a press.
    EXPECT_EQ(text(*rt, "MusicValue"), "50 %");
    EXPECT_EQ(text(*rt, "EffectsValue"), "90 %");
    EXPECT_EQ(text(*rt, "SensitivityValue"), "150 %");  // held at its top
    EXPECT_EQ(text(*rt, "CameraValue"), "Cab");
    EXPECT_EQ(text(*rt, "LanguageValue"), "Deutsch");
    EXPECT_EQ(text(*rt, "GraphicsValue"), "Low");  // from high, round to the first
    // Tilt is skipped on a device without an accelerometer.
    EXPECT_EQ(text(*rt, "ControlsValue"), "Buttons");
    ASSERT_TRUE(rt->press("ControlsNext"));
    EXPECT_EQ(text(*rt, "ControlsValue"), "Wheel");
    ASSERT_TRUE(rt->press("ControlsNext"));
    EXPECT_EQ(text(*rt, "ControlsValue"), "Buttons");
    // With tilt available the round has three stops: from Buttons the first press gives Wheel and
    // the second Tilt.
    rt->input().setTiltAvailable(true);
    ASSERT_TRUE(rt->press("ControlsNext"));
    ASSERT_TRUE(rt->press("ControlsNext"));
    EXPECT_EQ(text(*rt, "ControlsValue"), "Tilt");
    // Losing the accelerometer must not undo the choice: Controls is still expected as 2 (Tilt)
    // after the restart.
    rt->input().setTiltAvailable(false);

    ASSERT_TRUE(rt->press("Keys"));
    rt->step();
    ASSERT_NE(rt->world().findNamed("KeysPanal"), nullptr);
    // Each slot waits for a key, which the front-end hands over.
    struct KeyPress {
      const char* slot;
      const char* key;
      const char* prompt;
      const char* label;  // the slot's button afterwards
    };
    // The order of the rows matters. The first gives G to Gas, and the second gives the same key
    // to Brake, which leaves Gas with S. Escape leaves the horn on H with no message, and an empty
    // key is refused, so the camera stays on V.
    const KeyPress presses[] = {
        {"KeyGas", "G", "Gas: G", "G"},
        {"KeyBrake", "G", "Brake: G; Gas now has S", "G"},
        {"KeyHorn", "Escape", "", "H"},
        {"KeyCamera", "", "That key cannot be bound", "V"},
        {"KeyPause2", "Return", "Pause: Return", "Return"},
    };
    for (const KeyPress& p : presses) {
      ASSERT_TRUE(rt->press(p.slot)) << p.slot;
      // A pressed slot asks the input for a key and shows "..." until one is given. After the key
      // and a step the request must be over, also when the key was refused or was Escape.
      EXPECT_TRUE(rt->input().keyAsked()) << p.slot;
      EXPECT_EQ(rt->world().findNamed(p.slot)->get<ButtonWidget>()->label, "...");
      rt->step();
      rt->input().giveKey(p.key);
      rt->step();
      EXPECT_FALSE(rt->input().keyAsked()) << p.slot;
      EXPECT_EQ(text(*rt, "Prompt"), p.prompt) << p.slot;
      EXPECT_EQ(rt->world().findNamed(p.slot)->get<ButtonWidget>()->label, p.label) << p.slot;
    }
    // Checked again after the loop, because the Brake row changed this slot after its own row had
    // passed with G.
    EXPECT_EQ(rt->world().findNamed("KeyGas")->get<ButtonWidget>()->label, "S");
    ASSERT_TRUE(rt->press("KeysBack"));
    rt->step();
    ASSERT_NE(rt->world().findNamed("OptionsPanal"), nullptr);
    ASSERT_TRUE(rt->press("OptionsBack"));
    rt->step();
    ASSERT_NE(rt->world().findNamed("MainMenuPanal"), nullptr);
    ASSERT_TRUE(rt->press("Sound"));  // the music off, kept too
    rt->step();
  }

  const std::unique_ptr<Runtime> rt = start();
  // Read before any scene is loaded, so the values come from the store and not from a menu that
  // has run. They are the numbers behind the labels seen above: Camera 1 is Cab, Language 1
  // Deutsch, Controls 2 Tilt and Graphics 0 Low.
  const std::pair<GameOption, std::int32_t> kept[] = {{GameOption::MusicVolume, 50},  {GameOption::EffectsVolume, 90},
                                                      {GameOption::Sensitivity, 150}, {GameOption::Camera, 1},
                                                      {GameOption::Language, 1},      {GameOption::Music, 0},
                                                      {GameOption::Controls, 2},      {GameOption::Graphics, 0}};
  for (const auto& [option, value] : kept)
    EXPECT_EQ(readOption(rt->settings(), option), value) << optionInfo(option).key;
  const KeyBindings keys = KeyBindings::read(rt->settings());
  // The number is the slot: 0 for an action's first key, 1 for its second. Up in Gas's second slot
  // was not touched by the presses, so it shows that the exchange with Brake changed the first
  // slot alone.
  const std::tuple<DriveAction, int, const char*> keptKeys[] = {{DriveAction::Gas, 0, "S"},
                                                                {DriveAction::Brake, 0, "G"},
                                                                {DriveAction::Horn, 0, "H"},
                                                                {DriveAction::Pause, 1, "Return"},
                                                                {DriveAction::Gas, 1, "Up"}};
  for (const auto& [action, slot, key] : keptKeys) EXPECT_EQ(keys.key(action, slot), key) << actionInfo(action).name;

  ASSERT_TRUE(rt->load("MainMenu"));
  rt->step();
  const SceneObject* music = rt->world().findNamed("Music");
  ASSERT_NE(music, nullptr);
  EXPECT_FALSE(music->get<SoundPlayer>()->isPlaying());

  // These are class-wide values that outlive a runtime, so the test sets them itself and does not
  // depend on what ran before.
  MainMenu::levelNo = 0;
  MainMenu::Carnum = 0;
  ASSERT_TRUE(rt->load("GamePlay"));
  rt->step();
  const CameraViewSwitch* view = rt->world().findFirst<CameraViewSwitch>();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->view, CameraView::Cab);
}

// From a level's pause panel the options open over the paused level and
// return to the pause panel; the level stays paused throughout.
TEST_F(OptionsScenario, TheOptionsOpenFromAPausedLevelAndReturnToItsPausePanel) {
  // One runtime serves all three scenes, so options changed in one level carry over to the next.
  const std::unique_ptr<Runtime> rt = start();
  for (const char* scene : {"GamePlay", "GamePlayOffroad", "GamePlayParking"}) {
    SCOPED_TRACE(scene);
    MainMenu::levelNo = 0;
    MainMenu::Carnum = 0;
    ASSERT_TRUE(rt->load(scene));
    rt->step();
    // The result is left unchecked, so a scene without this button goes on to the pause.
    rt->press("Ok");  // the briefing of the mission levels
    rt->step();
    ASSERT_TRUE(rt->press("Pause"));
    rt->step();
    // The parking scene has its own name for the pause panel. The string_view makes this a
    // comparison of text; two const char* would compare addresses.
    const char* pausePanel = std::string_view(scene) == "GamePlayParking" ? "LevelPause" : "PausePanal";
    ASSERT_NE(rt->world().findNamed(pausePanel), nullptr);
    ASSERT_TRUE(rt->press("Options"));
    rt->step();
    EXPECT_NE(rt->world().findNamed("OptionsPanal"), nullptr);
    EXPECT_EQ(rt->world().findNamed(pausePanel), nullptr);
    EXPECT_EQ(rt->world().clock().timeScale(), 0);
    ASSERT_TRUE(rt->press("SensitivityDown"));
    // The running level's camera follows the view picked here.
    const CameraViewSwitch* view = rt->world().findFirst<CameraViewSwitch>();
    ASSERT_NE(view, nullptr);
    // Compared with the view before the press and not with a fixed one, since the choice made in
    // the previous scene is kept. The enum's number must also equal the stored option.
    const CameraView before = view->view;
    ASSERT_TRUE(rt->press("CameraNext"));
    EXPECT_NE(view->view, before);
    EXPECT_EQ(static_cast<std::int32_t>(view->view), readOption(rt->settings(), GameOption::Camera));
    ASSERT_TRUE(rt->press("OptionsBack"));
    rt->step();
    EXPECT_EQ(rt->world().findNamed("OptionsPanal"), nullptr);
    EXPECT_NE(rt->world().findNamed(pausePanel), nullptr);
    EXPECT_EQ(rt->world().clock().timeScale(), 0);
    for (const LogLine& line : rt->log().lines()) EXPECT_NE(line.level, LogLine::Level::Diagnostic) << line.text;
  }
  // One SensitivityDown in each of the three scenes adds up to 70, so loading a scene must not
  // reset the option.
  EXPECT_EQ(readOption(rt->settings(), GameOption::Sensitivity), 70);
}

TEST(GameOptions, AbsentAndOutOfRangeValuesReadAsDefaultsAndBounds) {
  RuntimeOptions o = test::gameOptions();
  Runtime rt(std::move(o));
  for (const GameOptionInfo& info : kGameOptions) EXPECT_EQ(readOption(rt.settings(), info.option), info.byDefault);
  // Written straight to the store, past the screen's buttons, so the limits must be applied on
  // reading: 250 reads as 100 and -3 as 0.
  rt.settings().set("Option_MusicVolume", 250);
  rt.settings().set("Option_Language", -3);
  EXPECT_EQ(readOption(rt.settings(), GameOption::MusicVolume), 100);
  EXPECT_EQ(readOption(rt.settings(), GameOption::Language), 0);
}

}  // namespace
}  // namespace hauler
