// What a player sees of each environment, read from the drawn frame of a
// real level: the truck stands on its road (asphalt, a dirt track, the lot's
// floor), the frame holds far more detail than a flat-shaded box world, and
// the truck's silhouette is as wide as its collider says.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>

#include "actors/DriverWalk.h"
#include "actors/PlayerController.h"
#include "bot/autoplay_run.h"
#include "engine/bullet_physics.h"
#include "engine/desktop/render/matrix.h"
#include "engine/desktop/walk_controls.h"
#include "engine/game_settings.h"
#include "platform/physics.h"
#include "platform/rendering.h"
#include "platform/world.h"
#include "tests/desktop/desktop_fixture.h"
#include "tests/support/test_runtime.h"

namespace hauler::test {
namespace {

const std::filesystem::path kContent = HAULER_TEST_CONTENT_DIR;

struct ScreenPoint {
  float x, y;
  bool inFront;
};

class WorldLookTest : public DesktopTest {
 protected:
  void SetUp() override {
    RuntimeOptions o = gameOptions();
    o.physics = std::make_unique<BulletPhysics>();
    rt_ = std::make_unique<Runtime>(std::move(o));
    std::string error;
    ASSERT_TRUE(rt_->scenes().loadBuildList(kContent / "build.json", error)) << error;
    ASSERT_TRUE(loadGameSettings(kContent / "settings.json", rt_->world().config(), error, true)) << error;
  }

  // Starts the level as a player would and lets the chase camera settle.
  SceneObject& start(AutoplayLevel level, std::int32_t truck) {
    std::string why;
    SceneObject* driven = startLevel(
        rt_->world(), [this] { rt_->step(); }, level, truck, why);
    EXPECT_TRUE(driven) << why;
    open(*rt_);
    frames(90);
    drawOnly();
    return *driven;
  }

  // The chase camera every level scene drives with.
  [[nodiscard]] const Camera& camera() const { return *rt_->world().findNamed("DriveCam")->get<Camera>(); }

  [[nodiscard]] ScreenPoint project(Vec3 p) const {
    const Camera& cam = camera();
    const SceneObject& eye = cam.object();
    const float w = static_cast<float>(window_->width()), h = static_cast<float>(window_->height());
    const render::Mat4 viewProj = render::perspective(cam.fieldOfView, w / h, cam.nearPlane, cam.farPlane) *
                                  render::lookAlong(eye.position(), eye.forward(), eye.up());
    const float cx = viewProj.at(0, 0) * p.x + viewProj.at(0, 1) * p.y + viewProj.at(0, 2) * p.z + viewProj.at(0, 3);
    const float cy = viewProj.at(1, 0) * p.x + viewProj.at(1, 1) * p.y + viewProj.at(1, 2) * p.z + viewProj.at(1, 3);
    const float cw = viewProj.at(3, 0) * p.x + viewProj.at(3, 1) * p.y + viewProj.at(3, 2) * p.z + viewProj.at(3, 3);
    return {(cx / cw * 0.5f + 0.5f) * w, (0.5f - cy / cw * 0.5f) * h, cw > 0};
  }

  // Pixels of the 3D view (the middle band, clear of the on-screen buttons)
  // whose brightness differs from their right-hand neighbour's.
  [[nodiscard]] int edges() const {
    const auto rows = window_->readPixels();
    const int w = window_->width(), h = window_->height();
    auto luma = [&](int x, int y) {
      const auto i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)) * 4;
      return (rows[i] * 3 + rows[i + 1] * 6 + rows[i + 2]) / 10;
    };
    int count = 0;
    for (int y = h / 6; y < h * 3 / 4; ++y)
      for (int x = w / 5; x + 1 < w * 4 / 5; ++x) count += std::abs(luma(x, y) - luma(x + 1, y)) > 6;
    return count;
  }

  // The widest run of changed pixels between two frames along the rows from
  // y0 to y1, looked for between x0 and x1 (the HUD elsewhere follows the
  // truck too).
  static float changedWidth(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b, int w, int y0,
                            int y1, int x0, int x1) {
    float widest = 0;
    for (int y = std::max(0, y0); y < y1; ++y) {
      int lo = w, hi = -1;
      for (int x = std::max(0, x0); x < std::min(w, x1); ++x) {
        const auto i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)) * 4;
        if (std::abs(a[i] - b[i]) + std::abs(a[i + 1] - b[i + 1]) + std::abs(a[i + 2] - b[i + 2]) > 24) {
          lo = std::min(lo, x);
          hi = std::max(hi, x);
        }
      }
      widest = std::max(widest, static_cast<float>(hi - lo + 1));
    }
    return widest;
  }

  std::unique_ptr<Runtime> rt_;
};

bool greyish(Pixel p) { return std::max({p.r, p.g, p.b}) - std::min({p.r, p.g, p.b}) < 28 && p.r > 25 && p.r < 200; }
bool earthy(Pixel p) { return p.r > p.b + 20 && p.g > p.b && p.r < 230; }

struct Case {
  AutoplayLevel level;
  std::int32_t truck;
  bool (*ground)(Pixel);
  const char* what;
};

TEST_F(WorldLookTest, TheTruckStandsOnItsRoadInADetailedWorldAtTheSizeOfItsCollider) {
  const Case cases[] = {
      {{AutoplayEnv::City, 0}, 0, greyish, "city asphalt"},
      {{AutoplayEnv::Offroad, 0}, 0, earthy, "offroad dirt track"},
      {{AutoplayEnv::Parking, 0}, 0, greyish, "parking lot floor"},
      {{AutoplayEnv::City, 25}, 3, greyish, "city asphalt under the big truck"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SceneObject& truck = start(c.level, c.truck);
    // The ground beside the truck's rear wheel, inside the road.
    const Vec3 beside = truck.position() + truck.right() * 1.9f - truck.forward() * 1.0f;
    const ScreenPoint road = project(beside);
    ASSERT_TRUE(road.inFront);
    const Pixel under = pixel(road.x, road.y);
    EXPECT_TRUE(c.ground(under)) << under.r << "," << under.g << "," << under.b;
    // The flat-shaded box world showed 120 to 270 such pixels here; the
    // world with its scenery 17,000 to 32,000.
    EXPECT_GT(edges(), 5000);

    // The truck's width on screen against its collider's, at the collider's
    // rear face: the frame with the truck and the same frame without it.
    const auto* box = truck.get<BoxCollider>();
    ASSERT_TRUE(box);
    const Vec3 rear = truck.position() + truck.up() * box->center.y - truck.forward() * (box->size.z / 2);
    const ScreenPoint left = project(rear - truck.right() * (box->size.x / 2));
    const ScreenPoint right = project(rear + truck.right() * (box->size.x / 2));
    const ScreenPoint top = project(rear + truck.up() * (box->size.y / 2)),
                      bottom = project(rear - truck.up() * (box->size.y / 2));
    const float colliderWidth = right.x - left.x;
    const auto with = window_->readPixels();
    session_->present();
    truck.setActive(false);
    drawOnly();
    const auto without = window_->readPixels();
    session_->present();
    const float seen =
        changedWidth(with, without, window_->width(), static_cast<int>(top.y), static_cast<int>(bottom.y),
                     static_cast<int>(left.x - colliderWidth), static_cast<int>(right.x + colliderWidth));
    EXPECT_GT(seen, colliderWidth * 0.85f);
    EXPECT_LT(seen, colliderWidth * 1.6f);
    session_.reset();
  }
}

// ---- On foot: the big truck's parking levels start with a walk to the truck ----

// The parking scene of the build on level 20, with real physics, started
// as a player would: the driver stands 5 m left of his truck and 9 m behind
// its cab door, facing the way the truck does.
class OnFootTest : public DesktopTest {
 protected:
  void SetUp() override { startWalk(); }
  void startWalk() {
    RuntimeOptions o = gameOptions();
    o.physics = std::make_unique<BulletPhysics>();
    session_.reset();
    rt_ = std::make_unique<Runtime>(std::move(o));
    std::string error;
    ASSERT_TRUE(rt_->scenes().loadBuildList(kContent / "build.json", error)) << error;
    ASSERT_TRUE(startLevel(
        rt_->world(), [this] { rt_->step(); }, {AutoplayEnv::Parking, 20}, 3, error))
        << error;
    open(*rt_);
    frames(2);
    walk = rt_->world().findFirst<DriverWalk>();
    ASSERT_NE(walk, nullptr);
    ASSERT_TRUE(walk->walking());
    body = walk->walker.get();
    feet = body->get<PlayerController>();
  }
  // Frames until `done` or `limit` frames; true when done.
  bool framesUntil(const std::function<bool()>& done, int limit) {
    for (int i = 0; i < limit && !done(); ++i) frames(1);
    return done();
  }
  [[nodiscard]] PixelRect part(WalkControls::Part p) const {
    return place(WalkControls::authoredRect(p), session_->layout());
  }
  // The stick pushed to its edge in the direction given (x right, y up).
  [[nodiscard]] PixelRect stickAt(float x, float y) const {
    const PixelRect r = part(WalkControls::Part::Stick);
    // Short of the rim, which is the stick's edge.
    const float cx = (r.x0 + r.x1) / 2 + x * (r.x1 - r.x0) * 0.45f, cy = (r.y0 + r.y1) / 2 - y * (r.y1 - r.y0) * 0.45f;
    return {cx, cy, cx, cy};
  }

  std::unique_ptr<Runtime> rt_;
  DriverWalk* walk = nullptr;
  SceneObject* body = nullptr;
  PlayerController* feet = nullptr;
};

// Sideways until level with the cab door, then forward to it: by the keys
// (D, then W) or by the touch stick (right, then up).
TEST_F(OnFootTest, TheDriverWalksToHisTruckByKeysOrByTheTouchStick) {
  const ScreenLayout screen = session_->layout();
  const float startZ = body->position().z;
  for (bool byTouch : {false, true}) {
    if (byTouch) {
      // A second walk: the scene again, the driver at his start.
      startWalk();
    }
    SCOPED_TRACE(byTouch ? "touch stick" : "keys");
    if (byTouch)
      pushFinger(SDL_FINGERDOWN, 1, stickAt(1, 0), screen);
    else
      pushKey(SDL_KEYDOWN, SDLK_d);
    EXPECT_TRUE(framesUntil([&] { return body->position().x > -2.1f; }, 60)) << "did not step sideways";
    EXPECT_NEAR(body->position().z, startZ, 0.05f);
    if (byTouch) {
      pushFinger(SDL_FINGERMOTION, 1, stickAt(0, 1), screen);
    } else {
      pushKey(SDL_KEYUP, SDLK_d);
      pushKey(SDL_KEYDOWN, SDLK_w);
    }
    EXPECT_TRUE(framesUntil([&] { return !walk->walking(); }, 90)) << "not in the cab";
    EXPECT_GT(body->position().z, startZ + 5);
    if (byTouch)
      pushFinger(SDL_FINGERUP, 1, stickAt(0, 1), screen);
    else
      pushKey(SDL_KEYUP, SDLK_w);
    frames(1);
    EXPECT_FALSE(rt_->input().pointerLocked());
    EXPECT_FALSE(session_->walkControlsShown()) << "the walk's controls stay after he got in";
  }
}

// The touch buttons hold the run and crouch keys and press the jump key; a
// drag on the right half turns him as the mouse would.
TEST_F(OnFootTest, TheTouchButtonsRunCrouchAndJumpAndADragOrTheMouseTurnsHim) {
  const ScreenLayout screen = session_->layout();
  const struct {
    WalkControls::Part part;
    std::function<bool()> holds;
  } cases[] = {
      {WalkControls::Part::Run, [&] { return rt_->input().held("Left Shift"); }},
      {WalkControls::Part::Crouch, [&] { return feet->Crouching; }},
      {WalkControls::Part::Jump, [&] { return body->position().y > 1.15f; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(WalkControls::labelOf(c.part));
    EXPECT_FALSE(c.holds());
    pushFinger(SDL_FINGERDOWN, 2, part(c.part), screen);
    EXPECT_TRUE(framesUntil(c.holds, 20));
    pushFinger(SDL_FINGERUP, 2, part(c.part), screen);
    framesUntil([&] { return !c.holds(); }, 90);
    EXPECT_FALSE(c.holds()) << "still held after the finger lifted";
  }
  // A 100-pixel drag on the right half, or a 100-pixel move of the mouse:
  // 10 units of the pointer axis, 2 degrees each, given one unit a frame.
  const PixelRect from{screen.width * 0.6f, screen.height * 0.3f, screen.width * 0.6f, screen.height * 0.3f};
  const PixelRect to{from.x0 + 100 * screen.scale(), from.y0, from.x0 + 100 * screen.scale(), from.y0};
  for (bool byMouse : {false, true}) {
    SCOPED_TRACE(byMouse ? "mouse" : "drag");
    const float yaw = feet->yaw();
    if (byMouse) {
      SDL_Event e{};
      e.type = SDL_MOUSEMOTION;
      e.motion.xrel = static_cast<Sint32>(100 * screen.scale());
      SDL_PushEvent(&e);
    } else {
      pushFinger(SDL_FINGERDOWN, 3, from, screen);
      pushFinger(SDL_FINGERMOTION, 3, to, screen);
      pushFinger(SDL_FINGERUP, 3, to, screen);
    }
    frames(1);
    EXPECT_NEAR(feet->yaw() - yaw, 2, 0.01f) << "an axis holds one unit a frame";
    frames(12);
    EXPECT_NEAR(feet->yaw() - yaw, byMouse ? 2 * 0.1f * 100 * screen.scale() : 20, 0.5f);
  }
  EXPECT_TRUE(walk->walking());
}

}  // namespace
}  // namespace hauler::test
