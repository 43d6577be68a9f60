// The game in a window, frame by frame, on fixture scenes built in code: a
// menu whose "Play" opens a panel, a level with a truck to drive, and ads
// shown through the simulated primary network.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "bot/truck_rig.h"
#include "desktop_fixture.h"
#include "engine/bullet_physics.h"
#include "platform/game_options.h"
#include "platform/key_bindings.h"
#include "platform/math.h"
#include "platform/physics.h"
#include "platform/rendering.h"
#include "platform/script_component.h"
#include "platform/ui.h"
#include "platform/world.h"
#include "tests/support/test_runtime.h"

// Mesa's software renderer keeps allocations of its own until the process
// ends; they are not the game's.
extern "C" const char* __lsan_default_suppressions() { return "leak:swrast_dri.so\nleak:libLLVM\n"; }

namespace hauler::test {
namespace {

// What a screen's handler does with its buttons: opens, closes or toggles a
// panel (a toggle shows a button clicked twice).
class PanelOpener : public ScriptComponent {
 public:
  static void describe(TypeBuilder<PanelOpener>& t) {
    t.field("panel", &PanelOpener::panel)
        .method("Open", &PanelOpener::Open)
        .method("Close", &PanelOpener::Close)
        .method("Toggle", &PanelOpener::Toggle);
  }
  void Open() { set(true); }
  void Close() { set(false); }
  void Toggle() {
    if (SceneObject* p = panel.get()) set(!p->activeSelf());
  }
  Ref<SceneObject> panel;

 private:
  void set(bool active) {
    if (SceneObject* p = panel.get()) p->setActive(active);
  }
};

RuntimeOptions fixtureOptions(bool bullet) {
  RuntimeOptions o;
  o.registerComponents = [](ComponentRegistry& r) {
    registerAllComponents(r);
    r.add<PanelOpener>("PanelOpener");
  };
  if (bullet) o.physics = std::make_unique<BulletPhysics>();
  return o;
}

constexpr ScreenRect kPlayRect{0.5f, 0.5f, 0, -100, 260, 90};
constexpr ScreenRect kPanelRect{0.5f, 0.5f, 0, 150, 500, 120};
constexpr Color kPanelColor{0.1f, 0.8f, 0.2f, 1};
constexpr Color kTruckColor{0.9f, 0.1f, 0.1f, 1};
constexpr ScreenRect kOkRect{0.5f, 0.3f, 0, 50, 200, 70};

void buildMenu(World& w) {
  SceneObject& cam = w.create("Camera");
  cam.add<Camera>();
  SceneObject& panel = w.create("TruckClassPanel");
  panel.add<ImageWidget>([](ImageWidget& i) {
    i.rect = kPanelRect;
    i.color = kPanelColor;
  });
  panel.setActive(false);
  SceneObject& menu = w.create("Menu");
  menu.add<PanelOpener>([&](PanelOpener& m) { m.panel = &panel; });
  SceneObject& play = w.create("Play");
  play.add<ButtonWidget>([&](ButtonWidget& b) {
    b.rect = kPlayRect;
    b.label = "Play";
    b.onClick = {&menu, "PanelOpener", "Toggle", {}};
  });
}

// Flat ground, the truck at the origin facing +Z, a fixed camera behind and
// above it, and an instruction panel with "Ok" that hides it.
void buildLevel(World& w) {
  SceneObject& ground = w.create("Ground");
  ground.setLocalScale({200, 1, 400});
  ground.setLocalPosition({0, -0.5f, 0});
  ground.add<BoxCollider>();
  ground.add<MeshRenderer>([](MeshRenderer& m) { m.material.color = {0.35f, 0.35f, 0.35f, 1}; });
  SceneObject& light = w.create("Light");
  light.setLocalEuler({50, 30, 0});
  light.add<DirectionalLight>();
  SceneObject& cam = w.create("DriveCam");
  cam.setLocalPosition({0, 6, -16});
  cam.add<Camera>();
  cam.lookAt({0, 1, 0});
  SceneObject& truck = buildTruck(w, "Truck", TruckClass::Small, {0, 0, 0});
  const auto* box = truck.get<BoxCollider>();
  SceneObject& body = w.create("Body", &truck);
  body.setLocalPosition(box->center);
  body.setLocalScale(box->size);
  body.add<MeshRenderer>([](MeshRenderer& m) { m.material.color = kTruckColor; });

  SceneObject& panel = w.create("InstructionPanal");
  panel.add<ImageWidget>([](ImageWidget& i) {
    i.rect = {0.5f, 0.3f, 0, 0, 700, 200};
    i.color = {0.1f, 0.1f, 0.3f, 1};
  });
  SceneObject& inst = w.create("Inst", &panel);
  inst.add<TextLabel>([](TextLabel& l) {
    l.rect = {0.5f, 0.3f, 0, -40, 700, 60};
    l.text = "Drive to the finish";
  });
  SceneObject& manager = w.create("RunManager");
  manager.add<PanelOpener>([&](PanelOpener& m) { m.panel = &panel; });
  SceneObject& ok = w.create("Ok", &panel);
  ok.add<ButtonWidget>([&](ButtonWidget& b) {
    b.rect = kOkRect;
    b.label = "Ok";
    b.onClick = {&manager, "PanelOpener", "Close", {}};
  });
}

TEST_F(DesktopTest, MenuShowsItsButtonsAndAClickOnPlayOpensTheTruckClassPanel) {
  Runtime rt(fixtureOptions(false));
  loadBuilt(rt, "Menu", buildMenu);
  open(rt);
  frames(1);
  drawOnly();
  const PixelRect play = onScreen(kPlayRect);
  const PixelRect panel = onScreen(kPanelRect);
  // The button's face away from its label, and the sky where the panel is not yet.
  EXPECT_TRUE(near(pixel(play.x0 + 6, play.y0 + 6), {0.16f, 0.42f, 0.72f, 1}));
  EXPECT_TRUE(near(pixel((panel.x0 + panel.x1) / 2, (panel.y0 + panel.y1) / 2), SceneRenderer::kSky));
  session_->present();

  click(kPlayRect);
  frames(1);
  drawOnly();
  EXPECT_TRUE(rt.world().findNamed("TruckClassPanel"));
  EXPECT_TRUE(near(pixel((panel.x0 + panel.x1) / 2, (panel.y0 + panel.y1) / 2), kPanelColor));
}

TEST_F(DesktopTest, APressOffTheButtonOrOnAHiddenOneClicksNothing) {
  Runtime rt(fixtureOptions(false));
  loadBuilt(rt, "Menu", buildMenu);
  open(rt);
  frames(1);
  const PixelRect play = onScreen(kPlayRect);
  // Pressed on the button, released beside it: no click.
  push(SDL_MOUSEBUTTONDOWN, play.x0 + 10, play.y0 + 10);
  push(SDL_MOUSEBUTTONUP, play.x0 - 20, play.y0 - 20);
  frames(1);
  EXPECT_FALSE(rt.world().findNamed("TruckClassPanel"));
  // A hidden button takes no click either.
  rt.world().findNamed("Play")->setActive(false);
  frames(1);
  click(kPlayRect);
  frames(1);
  EXPECT_FALSE(rt.world().findNamed("TruckClassPanel"));
}

bool reddish(Pixel p) { return p.r > 90 && p.r > 2 * p.g && p.r > 2 * p.b; }

// Counts the reddish pixels of the frame: the truck's share of the view.
int truckPixels(const std::vector<unsigned char>& rows) {
  int n = 0;
  for (std::size_t i = 0; i + 3 < rows.size(); i += 4) n += reddish({rows[i], rows[i + 1], rows[i + 2]});
  return n;
}

TEST_F(DesktopTest, LevelFirstFrameShowsTheTruckAndTheInstructionPanel) {
  Runtime rt(fixtureOptions(true));
  loadBuilt(rt, "Level", buildLevel);
  open(rt);
  frames(1);
  drawOnly();
  EXPECT_GT(truckPixels(window_->readPixels()), 2000);
  const PixelRect ok = onScreen(kOkRect);
  EXPECT_TRUE(near(pixel(ok.x0 + 6, ok.y0 + 6), {0.16f, 0.42f, 0.72f, 1}));
  // The touch controls are up while the truck can be driven.
  const PixelRect gas = onScreen(UiOverlay::controlRect(Pedal::Gas));
  EXPECT_FALSE(near(pixel((gas.x0 + gas.x1) / 2, gas.y0 + 8), SceneRenderer::kSky, 4));
}

TEST_F(DesktopTest, TheStoredGraphicsQualityIsDrawnAtAndFollowedWhilePlaying) {
  Runtime rt(fixtureOptions(true));
  loadBuilt(rt, "Level", buildLevel);
  writeOption(rt.settings(), GameOption::Graphics, 0);
  open(rt);
  // The stored level at the first frame, then each change at the next.
  for (const std::int32_t level : {0, 2, 1}) {
    writeOption(rt.settings(), GameOption::Graphics, level);
    frames(1);
    drawOnly();
    EXPECT_TRUE(session_->renderer().quality() == RenderQuality::level(level)) << "level " << level;
    EXPECT_GT(truckPixels(window_->readPixels()), 2000) << "level " << level;
  }
}

struct DriveCase {
  const char* name;
  std::function<void()> hold;
};

class DesktopDriveTest : public DesktopTest, public ::testing::WithParamInterface<DriveCase> {};

TEST_P(DesktopDriveTest, PressingOkThenHoldingGasMovesTheTruck) {
  Runtime rt(fixtureOptions(true));
  loadBuilt(rt, "Level", buildLevel);
  open(rt);
  frames(30);  // the truck settles on its wheels
  click(kOkRect);
  frames(1);
  EXPECT_FALSE(rt.world().findNamed("InstructionPanal"));
  const float startZ = rt.world().findNamed("Truck")->position().z;
  GetParam().hold();
  frames(90);
  EXPECT_GT(rt.world().findNamed("Truck")->position().z, startZ + 2);
}

INSTANTIATE_TEST_SUITE_P(Controls, DesktopDriveTest,
                         ::testing::Values(DriveCase{"KeyW", [] { DesktopTest::pushKey(SDL_KEYDOWN, SDLK_w); }},
                                           DriveCase{"ArrowUp", [] { DesktopTest::pushKey(SDL_KEYDOWN, SDLK_UP); }},
                                           DriveCase{"TouchGas",
                                                     [] {
                                                       const PixelRect g =
                                                           place(UiOverlay::controlRect(Pedal::Gas), ScreenLayout{});
                                                       DesktopTest::push(SDL_MOUSEBUTTONDOWN, (g.x0 + g.x1) / 2,
                                                                         (g.y0 + g.y1) / 2);
                                                     }}),
                         [](const ::testing::TestParamInfo<DriveCase>& i) { return std::string(i.param.name); });

TEST_F(DesktopTest, ATapIsOneClickThoughTheSystemAlsoSendsItAsTheMouse) {
  Runtime rt(fixtureOptions(false));
  loadBuilt(rt, "Menu", buildMenu);
  open(rt);
  frames(1);
  const PixelRect play = onScreen(kPlayRect);
  pushFinger(SDL_FINGERDOWN, 7, play, session_->layout());
  pushFinger(SDL_FINGERUP, 7, play, session_->layout());
  for (const Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
    SDL_Event e{};
    e.type = type;
    e.button.which = SDL_TOUCH_MOUSEID;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = static_cast<int>(play.x0 + 10);
    e.button.y = static_cast<int>(play.y0 + 10);
    SDL_PushEvent(&e);
  }
  frames(1);
  // Play toggles the panel: two clicks would have closed it again.
  EXPECT_TRUE(rt.world().findNamed("TruckClassPanel"));
}

TEST_F(DesktopTest, EachFingerHoldsItsOwnDrivingControl) {
  Runtime rt(fixtureOptions(true));
  loadBuilt(rt, "Level", buildLevel);
  open(rt);
  frames(30);
  click(kOkRect);
  frames(1);
  const ScreenLayout screen = session_->layout();
  const PixelRect gas = onScreen(UiOverlay::controlRect(Pedal::Gas));
  const PixelRect right = onScreen(UiOverlay::controlRect(Pedal::SteerRight));
  const InputState& input = rt.input();
  const auto axes = [&] {
    return std::pair(input.axis(VehicleDriveController::kThrottleAxis), input.axis(VehicleDriveController::kSteerAxis));
  };

  pushFinger(SDL_FINGERDOWN, 1, gas, screen);
  frames(1);
  EXPECT_EQ(axes(), std::pair(1.0f, 0.0f));
  pushFinger(SDL_FINGERDOWN, 2, right, screen);
  frames(1);
  EXPECT_EQ(axes(), std::pair(1.0f, 1.0f)) << "the second finger steers while the first holds the gas";
  // The steering finger moves about and lifts: the gas stays held.
  pushFinger(SDL_FINGERMOTION, 2, onScreen(kOkRect), screen);
  pushFinger(SDL_FINGERUP, 2, onScreen(kOkRect), screen);
  frames(1);
  EXPECT_EQ(axes(), std::pair(1.0f, 0.0f));
  pushFinger(SDL_FINGERUP, 1, gas, screen);
  frames(1);
  EXPECT_EQ(axes(), std::pair(0.0f, 0.0f));
}

TEST_F(DesktopTest, BannerPlaceholderAppearsWhereTheNetworkShowsItAndGoesWhenHidden) {
  Runtime rt(fixtureOptions(false));
  loadBuilt(rt, "Menu", buildMenu);
  open(rt);
  auto banner = rt.primaryAds().createBannerView(std::string(PrimaryAdNetwork::kTestBannerId), AdSize::Banner,
                                                 AdPosition::Bottom);
  banner->load(AdRequest::Builder().build());
  banner->show();
  rt.runSeconds(1);
  frames(1);
  drawOnly();
  const PixelRect r = onScreen(AdOverlay::bannerRect(AdPosition::Bottom, dimensionsOf(AdSize::Banner)));
  EXPECT_NEAR(r.y1, 720, 1);
  EXPECT_TRUE(near(pixel(r.x0 + 4, r.y0 + 6), AdOverlay::kPrimaryBanner));
  session_->present();
  banner->hide();
  frames(1);
  drawOnly();
  EXPECT_TRUE(near(pixel(r.x0 + 4, r.y0 + 6), SceneRenderer::kSky));
}

TEST_F(DesktopTest, InterstitialCoversTheGameUntilItsCloseButtonIsClicked) {
  Runtime rt(fixtureOptions(false));
  loadBuilt(rt, "Menu", buildMenu);
  open(rt);
  auto ad = rt.primaryAds().createInterstitial(std::string(PrimaryAdNetwork::kTestInterstitialId));
  int closed = 0;
  ad->onClosed().subscribe([&] { ++closed; });
  ad->load(AdRequest::Builder().build());
  rt.runSeconds(1);
  ASSERT_TRUE(ad->isLoaded());
  ad->show();
  frames(2);
  drawOnly();
  EXPECT_TRUE(near(pixel(20, 360), AdOverlay::kFullScreen));
  session_->present();
  // The game's button under the cover takes no click.
  click(kPlayRect);
  frames(1);
  EXPECT_FALSE(rt.world().findNamed("TruckClassPanel"));
  click(AdOverlay::closeRect());
  frames(2);
  EXPECT_FALSE(rt.primaryAds().fullScreenAd());
  EXPECT_EQ(closed, 1);
}

}  // namespace
}  // namespace hauler::test

namespace hauler::test {
namespace {

// A game controller SDL makes itself, plugged in while a level runs: its
// right trigger drives the truck; unplugged, it adds nothing more.
TEST_F(DesktopTest, AVirtualGameControllerDrivesTheTruckAndCanBeUnplugged) {
  Runtime rt(fixtureOptions(true));
  loadBuilt(rt, "Level", buildLevel);
  open(rt);
  frames(30);
  click(kOkRect);
  frames(1);
  // The offscreen window never has the focus, without which SDL holds back a
  // controller's input.
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  const int device = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                               SDL_CONTROLLER_BUTTON_MAX, 0);
  ASSERT_GE(device, 0) << SDL_GetError();
  SDL_Joystick* stick = SDL_JoystickOpen(device);
  ASSERT_NE(stick, nullptr) << SDL_GetError();
  frames(1);
  EXPECT_EQ(session_->gamepadCount(), 1);

  const float startZ = rt.world().findNamed("Truck")->position().z;
  SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
  frames(90);
  EXPECT_FLOAT_EQ(rt.input().axis(VehicleDriveController::kThrottleAxis), 1);
  EXPECT_GT(rt.world().findNamed("Truck")->position().z, startZ + 2);

  SDL_JoystickClose(stick);
  SDL_JoystickDetachVirtual(device);
  frames(1);
  EXPECT_EQ(session_->gamepadCount(), 0);
  EXPECT_FLOAT_EQ(rt.input().axis(VehicleDriveController::kThrottleAxis), 0);
}

}  // namespace
}  // namespace hauler::test

namespace hauler::test {
namespace {

// The driving keys as the player bound them in the options: the key bound
// to the gas drives, the key it replaced no longer does; the stored
// steering sensitivity scales the steering.
TEST_F(DesktopTest, AKeyBoundToTheGasDrivesAndTheSteeringFollowsTheSensitivity) {
  Runtime rt(fixtureOptions(true));
  KeyBindings keys;
  keys.bind({DriveAction::Gas, 0}, "G");
  keys.write(rt.settings());
  writeOption(rt.settings(), GameOption::Sensitivity, 50);
  loadBuilt(rt, "Level", buildLevel);
  open(rt);
  frames(30);
  click(kOkRect);
  frames(1);
  const float startZ = rt.world().findNamed("Truck")->position().z;
  pushKey(SDL_KEYDOWN, SDLK_w);
  pushKey(SDL_KEYDOWN, SDLK_d);
  frames(1);
  EXPECT_FLOAT_EQ(rt.input().axis(VehicleDriveController::kThrottleAxis), 0) << "W is no longer the gas";
  EXPECT_FLOAT_EQ(rt.input().axis(VehicleDriveController::kSteerAxis), 0.5f);
  pushKey(SDL_KEYUP, SDLK_w);
  pushKey(SDL_KEYUP, SDLK_d);
  pushKey(SDL_KEYDOWN, SDLK_g);
  frames(90);
  EXPECT_FLOAT_EQ(rt.input().axis(VehicleDriveController::kThrottleAxis), 1);
  EXPECT_GT(rt.world().findNamed("Truck")->position().z, startZ + 2);
}

// While the options wait for a key to bind, the key goes to them and not to
// the game.
TEST_F(DesktopTest, AKeyPressedWhileTheOptionsWaitForOneGoesToThemAlone) {
  Runtime rt(fixtureOptions(false));
  loadBuilt(rt, "Level", buildLevel);
  open(rt);
  frames(1);
  rt.input().askForKey(true);
  pushKey(SDL_KEYDOWN, SDLK_UP);
  frames(1);
  EXPECT_EQ(rt.input().takeGivenKey(), std::optional<std::string>("Up"));
  EXPECT_FLOAT_EQ(rt.input().axis(VehicleDriveController::kThrottleAxis), 0);
  EXPECT_FALSE(rt.input().keyAsked());
}

// The back key steps out of the options' pages one at a time, the way
// their "Back" buttons do, and is spent there: the menu under them does not
// go back too (from its main panel it would ask to quit).
TEST_F(DesktopTest, TheBackKeyClosesTheOptionsPagesOneAtATime) {
  Runtime rt(gameOptions());
  std::string error;
  ASSERT_TRUE(rt.scenes().loadBuildList(std::filesystem::path(HAULER_TEST_CONTENT_DIR) / "build.json", error)) << error;
  ASSERT_TRUE(rt.load("MainMenu"));
  rt.runSeconds(7);  // past the start-up ads
  rt.primaryAds().closeFullScreenAd();
  rt.secondaryAds().closeFullScreenAd();
  open(rt);
  frames(2);
  const auto shown = [&](const char* name) { return rt.world().findNamed(name) != nullptr; };
  const auto escape = [&] {
    pushKey(SDL_KEYDOWN, SDLK_ESCAPE);
    pushKey(SDL_KEYUP, SDLK_ESCAPE);
    frames(2);
  };
  ASSERT_TRUE(rt.press("Options"));
  ASSERT_TRUE(rt.press("Keys"));
  frames(2);
  ASSERT_TRUE(shown("KeysPanal"));
  escape();
  EXPECT_FALSE(shown("KeysPanal"));
  EXPECT_TRUE(shown("OptionsPanal"));
  escape();
  EXPECT_FALSE(shown("OptionsPanal"));
  EXPECT_TRUE(shown("MainMenuPanal"));
  EXPECT_FALSE(shown("QuitPanal"));
}

// The touch controls the player chose: the two steering buttons, the wheel
// in their place, or (tilt, on a machine without an accelerometer) the
// buttons again.
TEST_F(DesktopTest, TheStoredTouchControlsChooseTheSteeringShown) {
  struct SchemeCase {
    ControlScheme scheme;
    bool buttons, wheel;
  };
  for (const SchemeCase& c :
       {SchemeCase{ControlScheme::Buttons, true, false}, SchemeCase{ControlScheme::Wheel, false, true},
        SchemeCase{ControlScheme::Tilt, true, false}}) {
    SCOPED_TRACE(static_cast<int>(c.scheme));
    Runtime rt(fixtureOptions(false));
    writeOption(rt.settings(), GameOption::Controls, static_cast<std::int32_t>(c.scheme));
    loadBuilt(rt, "Level", buildLevel);
    open(rt);
    frames(1);
    click(kOkRect);
    frames(2);
    const auto& shown = session_->scene().controls;
    EXPECT_EQ(
        std::any_of(shown.begin(), shown.end(), [](const ShownControl& s) { return s.pedal == Pedal::SteerLeft; }),
        c.buttons);
    EXPECT_EQ(session_->scene().wheel.has_value(), c.wheel);
    EXPECT_FALSE(rt.input().tiltAvailable());
    session_.reset();
  }
}

// A finger turns the wheel a quarter round clockwise: the truck steers right
// by that share of full lock; let go, the wheel springs back to the middle.
TEST_F(DesktopTest, DraggingTheWheelRoundSteersAndItSpringsBackWhenLetGo) {
  Runtime rt(fixtureOptions(true));
  writeOption(rt.settings(), GameOption::Controls, static_cast<std::int32_t>(ControlScheme::Wheel));
  loadBuilt(rt, "Level", buildLevel);
  open(rt);
  frames(30);
  click(kOkRect);
  frames(1);
  ASSERT_TRUE(session_->scene().wheel);
  const PixelRect wheel = *session_->scene().wheel;
  const ScreenLayout screen = session_->layout();
  const float cx = (wheel.x0 + wheel.x1) / 2, cy = (wheel.y0 + wheel.y1) / 2, r = (wheel.x1 - wheel.x0) * 0.4f;
  const auto finger = [&](Uint32 type, float x, float y) { pushFinger(type, 3, {x, y, x, y}, screen); };
  const auto steer = [&] { return rt.input().axis(VehicleDriveController::kSteerAxis); };
  finger(SDL_FINGERDOWN, cx + r, cy);  // at three o'clock
  frames(1);
  EXPECT_FLOAT_EQ(steer(), 0);
  // Round to six o'clock in small steps, as a finger moves.
  for (int deg = 10; deg <= 90; deg += 10)
    finger(SDL_FINGERMOTION, cx + r * std::cos(static_cast<float>(deg) * kDegToRad),
           cy + r * std::sin(static_cast<float>(deg) * kDegToRad));
  frames(10);
  EXPECT_NEAR(steer(), 90 / SteeringWheel::kFullTurnDegrees, 0.01f);
  EXPECT_GT(rt.world().findNamed("Truck")->get<VehicleDriveController>()->steerDegrees, 0);
  finger(SDL_FINGERUP, cx, cy + r);
  frames(1);
  EXPECT_GT(steer(), 0);
  EXPECT_LT(steer(), 90 / SteeringWheel::kFullTurnDegrees);
  frames(20);
  EXPECT_FLOAT_EQ(steer(), 0);
}

}  // namespace
}  // namespace hauler::test
