// The on-foot controller: fixed per-frame walking, running and crouching
// steps, the yaw wrap, the pitch clamp, and jumping only from the ground.

#include <gtest/gtest.h>

#include "actors/PlayerController.h"
#include "platform/physics.h"
#include "platform/rendering.h"
#include "tests/support/test_runtime.h"

namespace hauler {
namespace {

// A body on foot with its eye camera, in a runtime of its own.
struct OnFoot {
  explicit OnFoot(int framesPerSecond = 60) : rt(options(framesPerSecond)) {}
  // The controller moves by a fixed distance per frame, so the frame rate is a parameter of the
  // scene.
  static RuntimeOptions options(int framesPerSecond) {
    RuntimeOptions o = test::gameOptions();
    o.framesPerSecond = framesPerSecond;
    return o;
  }
  // The body stands on a floor whose top is at height 0, or floats high above it.
  void load(bool onGround = true) {
    test::loadBuilt(rt, "OnFoot", [&](World& w) {
      SceneObject& floor = w.create("Floor");
      floor.setPosition({0, -0.5f, 0});
      floor.add<BoxCollider>().size = {1000, 1, 1000};
      body = &w.create("Body");
      // The capsule is 2 high and centred on the body, so at height 1 its bottom just touches the
      // floor. At height 5 it ends 4 above the floor, too far for the ground ray.
      body->setPosition({0, onGround ? 1.0f : 5.0f, 0});
      body->add<PhysicsBody>();
      body->add<CapsuleCollider>();
      eye = &w.create("Eye", body);
      auto& cam = eye->add<Camera>();
      // The eye and its camera are created first because the controller's setup needs the camera's
      // address.
      player = &body->add<PlayerController>([&](PlayerController& p) { p.mainCam = &cam; });
    });
  }
  // Runs one frame and says how far the body went forward.
  float forwardStep() {
    // Measures z alone, which is forward only while the body has not turned.
    const float before = body->position().z;
    rt.step();
    return body->position().z - before;
  }
  [[nodiscard]] CapsuleCollider& capsule() const { return *body->get<CapsuleCollider>(); }

  Runtime rt;
  SceneObject *body = nullptr, *eye = nullptr;
  PlayerController* player = nullptr;
};

TEST(PlayerControllerTest, LocksAndHidesThePointerAndStandsOnTheGround) {
  OnFoot f;
  f.load();
  // Checked before any step: loading the scene is enough to lock and hide the pointer.
  EXPECT_TRUE(f.rt.input().pointerLocked());
  EXPECT_FALSE(f.rt.input().pointerVisible());
  f.rt.step();
  EXPECT_TRUE(f.player->Grounded);  // the ray passes its own capsule and finds the floor
  EXPECT_FLOAT_EQ(f.eye->localPosition().y, 0.727f);
  EXPECT_EQ(f.capsule().height, 2.0f);
}

TEST(PlayerControllerTest, WalksAFixedStepPerFrameAlongItsOwnAxes) {
  OnFoot f;
  f.load();
  f.rt.input().setAxis("Vertical", 1);
  f.rt.input().setAxis("Horizontal", -0.5f);
  f.rt.step();
  // Distance is input times 0.15 per axis: 1 gives 0.15 forward and -0.5 gives 0.075 to the left.
  EXPECT_NEAR(f.body->position().z, 0.15f, 1e-6);
  EXPECT_NEAR(f.body->position().x, -0.075f, 1e-6);
}

TEST(PlayerControllerTest, RunsOnlyAtFullForwardInputAndNotOnTheFirstGroundedFrame) {
  struct Case {
    float vertical;
    float secondFrame;  // forward distance of the second frame with Left Shift held
  };
  // Running adds 0.2 to the walking step, so full input covers 0.15 + 0.2 = 0.35. At 0.99 the run
  // is refused and just the scaled walk of 0.1485 remains.
  for (const Case c : {Case{1.0f, 0.35f}, Case{0.99f, 0.99f * 0.15f}}) {
    SCOPED_TRACE(c.vertical);
    OnFoot fresh;
    fresh.load();
    fresh.rt.input().press("Left Shift");
    fresh.rt.input().setAxis("Vertical", c.vertical);
    EXPECT_NEAR(fresh.forwardStep(), c.vertical * 0.15f, 1e-5);  // canRun starts false
    EXPECT_FALSE(fresh.player->Runing);
    EXPECT_NEAR(fresh.forwardStep(), c.secondFrame, 1e-5);
    EXPECT_EQ(fresh.player->Runing, c.vertical >= 1);
  }
}

TEST(PlayerControllerTest, CrouchingLowersTheEyeShrinksTheCapsuleAndReleasingRestoresAllInOneFrame) {
  OnFoot f;
  f.load();
  f.rt.input().setAxis("Vertical", 1);
  f.rt.input().press("C");
  // A crouched step is 0.06 instead of 0.15.
  EXPECT_NEAR(f.forwardStep(), 0.06f, 1e-6);
  EXPECT_TRUE(f.player->Crouching);
  EXPECT_FLOAT_EQ(f.eye->localPosition().y, 0.276f);
  // Half of 1.3 below a centre of -0.345 is -0.995, so the capsule shrinks from the top and its
  // bottom stays close to the standing -1.
  EXPECT_EQ(f.capsule().center, (Vec3{0, -0.345f, 0}));
  EXPECT_FLOAT_EQ(f.capsule().height, 1.3f);
  EXPECT_TRUE(f.player->Grounded);  // the shorter capsule still ends within the ray
  f.rt.input().release("C");
  // The walking step is back in the very frame of the release, not one frame later.
  EXPECT_NEAR(f.forwardStep(), 0.15f, 1e-6);
  EXPECT_FALSE(f.player->Crouching);
  EXPECT_FLOAT_EQ(f.eye->localPosition().y, 0.727f);
  EXPECT_EQ(f.capsule().center, (Vec3{0, 0, 0}));
  EXPECT_FLOAT_EQ(f.capsule().height, 2.0f);
  EXPECT_FLOAT_EQ(f.player->horizontalStep(), 0.15f);
}

TEST(PlayerControllerTest, CrouchRunLastsOneGroundedFrameUntilAFrameNeitherRunningNorCrouched) {
  OnFoot f;
  f.load();
  f.rt.input().setAxis("Vertical", 1);
  f.rt.input().press("Left Shift");
  f.rt.step();  // enables running
  ASSERT_TRUE(f.player->runAllowed());
  f.rt.input().press("C");
  // The permission from the frame before still holds, so the run's 0.2 is added to the crouched
  // step. Using it while crouched takes the permission away.
  EXPECT_NEAR(f.forwardStep(), 0.06f + 0.2f, 1e-5);
  EXPECT_TRUE(f.player->Runing);
  EXPECT_FALSE(f.player->runAllowed());
  EXPECT_NEAR(f.forwardStep(), 0.06f, 1e-5);  // still crouched: no run
  EXPECT_FALSE(f.player->Runing);
  f.rt.input().release("C");
  // Left Shift is still held, yet this frame just walks: permission is given back during it and
  // takes effect in the next one.
  EXPECT_NEAR(f.forwardStep(), 0.15f, 1e-5);  // this frame allows running again
  EXPECT_TRUE(f.player->runAllowed());
  EXPECT_NEAR(f.forwardStep(), 0.35f, 1e-5);
}

TEST(PlayerControllerTest, YawJumpsToTheOppositeFullTurnAtPlusOrMinus360) {
  struct Case {
    float first, second;  // degrees turned on the first and second frame
    float expected;
  };
  // 359 + 2 = 361 passes the limit and becomes -360, so the extra degree is dropped rather than
  // carried over. The mirrored case ends at 360. 358 + 1 = 359 and 10 - 3 = 7 stay inside the
  // limits and are kept as they are.
  for (const Case c : {Case{359, 2, -360}, Case{-359, -2, 360}, Case{358, 1, 359}, Case{10, -3, 7}}) {
    SCOPED_TRACE(c.first);
    OnFoot fresh;
    fresh.load();
    fresh.rt.input().setAxis("Mouse X", 1);
    // With the mouse axis held at 1, the sensitivity is the number of degrees turned per frame.
    fresh.player->bodyRotationSensativity = c.first;
    fresh.rt.step();
    fresh.player->bodyRotationSensativity = c.second;
    fresh.rt.step();
    EXPECT_FLOAT_EQ(fresh.player->yaw(), c.expected);
    // Turning must not tilt the body about its other two axes.
    EXPECT_NEAR(fresh.body->euler().x, 0, 1e-4);
    EXPECT_NEAR(fresh.body->euler().z, 0, 1e-4);
  }
}

TEST(PlayerControllerTest, PitchIsInvertedAndClampedAndTheEyeFollowsTheBodysYaw) {
  OnFoot f;
  f.load();
  f.rt.input().setAxis("Mouse Y", 1);
  f.rt.step();
  // Positive mouse input lowers the pitch, by 2 degrees a frame here.
  EXPECT_FLOAT_EQ(f.player->pitch(), -2);
  // 40 more frames would reach -82 without the clamp.
  f.rt.step(40);
  EXPECT_FLOAT_EQ(f.player->pitch(), -60);
  f.rt.input().setAxis("Mouse Y", -1);
  f.rt.input().setAxis("Mouse X", 1);
  // 100 frames at 2 degrees are more than the 60 needed to go from -60 to 60, so the upper clamp
  // is reached too. The body turns during the same frames, which gives the eye a yaw to follow.
  f.rt.step(100);
  EXPECT_FLOAT_EQ(f.player->pitch(), 60);
  const Vec3 eyeAngles = f.eye->euler();
  EXPECT_NEAR(eyeAngles.x, 60, 1e-3);
  EXPECT_NEAR(eyeAngles.y, f.body->euler().y, 1e-3);
  EXPECT_NEAR(eyeAngles.z, 0, 1e-3);
}

TEST(PlayerControllerTest, JumpsOnlyFromTheGroundAndForgetsAPressInTheAir) {
  struct Case {
    bool onGround;
    std::size_t impulses;
  };
  // The same steps run from the floor and from the air, and only the start on the floor may
  // produce an impulse.
  for (const Case c : {Case{true, 1}, Case{false, 0}}) {
    SCOPED_TRACE(c.onGround);
    OnFoot fresh;
    fresh.load(c.onGround);
    fresh.rt.input().press("Space");
    fresh.rt.step(2);
    EXPECT_EQ(fresh.player->Grounded, c.onGround);
    // Space has not been released, so a press remembered from the air would jump now. For the body
    // that began on the floor, this also shows that one press gives one jump.
    fresh.body->setPosition({0, 1, 0});  // lands
    fresh.rt.step(2);
    const auto& impulses = fresh.rt.scripted()->impulses();
    ASSERT_EQ(impulses.size(), c.impulses);
    if (c.impulses) {
      EXPECT_EQ(impulses[0].impulse, (Vec3{0, 5, 0}));
    }
  }
}

TEST(PlayerControllerTest, InTheAirRunningStateIsKept) {
  OnFoot f;
  f.load();
  f.rt.input().setAxis("Vertical", 1);
  f.rt.input().press("Left Shift");
  // The first frame allows running and the second one runs.
  f.rt.step(2);
  ASSERT_TRUE(f.player->Runing);
  f.body->setPosition({0, 5, 0});
  f.rt.input().release("Left Shift");
  // Runing keeps its value from the ground while the step itself drops to 0.15, so in the air the
  // flag does not tell how fast the body moves.
  EXPECT_NEAR(f.forwardStep(), 0.15f, 1e-5);  // walks, does not run
  EXPECT_FALSE(f.player->Grounded);
  EXPECT_TRUE(f.player->Runing);
  EXPECT_TRUE(f.player->runAllowed());
}

TEST(PlayerControllerTest, DoublingTheFrameRateDoublesTheWalkingSpeed) {
  for (int fps : {60, 120}) {
    SCOPED_TRACE(fps);
    OnFoot fresh(fps);
    fresh.load();
    fresh.rt.input().setAxis("Vertical", 1);
    fresh.rt.runSeconds(1);
    // One second is 60 or 120 steps of 0.15, which makes 9 or 18 units.
    EXPECT_NEAR(fresh.body->position().z, 0.15f * static_cast<float>(fps), 1e-3);
  }
}

TEST(PlayerControllerTest, MissingPartsAreReportedAndTheBodyStaysPut) {
  OnFoot f;
  // This body has neither a camera reference nor a PhysicsBody, so both checks fail. load is not
  // used, which is why body is looked up by name afterwards.
  test::loadBuilt(f.rt, "Broken", [&](World& w) { w.create("Body").add<PlayerController>(); });
  f.body = f.rt.world().findNamed("Body");
  f.rt.input().setAxis("Vertical", 1);
  f.rt.step(3);
  EXPECT_EQ(f.body->position(), (Vec3{0, 0, 0}));
  // Three frames ran but the count is 1: a missing part is reported once, not per frame.
  EXPECT_EQ(f.rt.log().count("Body: PlayerController.mainCam: is not set"), 1);
  EXPECT_EQ(f.rt.log().count("Body: PlayerController.rb: needs a PhysicsBody on its object"), 1);
}

}  // namespace
}  // namespace hauler
