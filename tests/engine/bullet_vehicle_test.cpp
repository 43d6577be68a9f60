// The trucks' vehicle model on Bullet: the controller's input axes, keys and
// pedals, the disabled controller, the three classes, and the chase camera.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "bot/truck_rig.h"
#include "engine/bullet_physics.h"
#include "engine/runtime.h"
#include "platform/audio.h"
#include "platform/engine_components.h"
#include "platform/rendering.h"
#include "platform/vehicle.h"

namespace hauler {
namespace {

// Drives a simulated truck through the full runtime on Bullet and checks what it does by its
// position, speed, gear, sound and camera. Fixture tests start with loadDrive, which builds flat
// ground, a truck facing +Z, a camera and a gas pedal, then lets the truck settle. A test next
// sets an axis, key or pedal, which stays set until changed, and steps time forward before it
// reads the controller. The two class tests build a new runtime for each truck, so that no run
// inherits speed or position from another.
class BulletVehicleTest : public ::testing::Test {
 protected:
  // The options hold the physics backend in a unique_ptr, so they are handed over as a temporary
  // and cannot be copied.
  BulletVehicleTest() : rt(options()) {}
  static RuntimeOptions options() {
    RuntimeOptions o;
    o.registerComponents = registerEngineComponents;
    o.physics = std::make_unique<BulletPhysics>();
    return o;
  }
  // The builder runs inside load and fills in the truck pointer, so the returned reference is
  // usable only after loading. A test that wants another wall or sound adds it to the world
  // afterwards.
  SceneObject& loadDrive(TruckClass c = TruckClass::Small) {
    SceneObject* truck = nullptr;
    rt.scenes().addBuilder("Drive", [&](World& w) {
      SceneObject& g = w.create("Ground");
      // The box is 1 m thick, so with its centre at -0.5 its top face lies at y = 0, the height at
      // which the truck is placed.
      g.setPosition({0, -0.5f, 0});
      g.add<BoxCollider>([](BoxCollider& b) { b.size = {1000, 1, 1000}; });
      truck = &buildTruck(w, "Truck", c, {0, 0, 0});
      SceneObject& cam = w.create("Main Camera");
      cam.add<Camera>();
      SceneObject& gas = w.create("Gas");
      gas.add<PedalButton>([](PedalButton& p) { p.pedal = Pedal::Gas; });
    });
    std::string error;
    EXPECT_TRUE(rt.load("Drive", &error)) << error;
    // The pedal is wired by hand after loading, because the truck and the pedal are separate
    // objects of the scene and the controller reads just the pedals in its list.
    truck->get<VehicleDriveController>()->pedals.push_back(
        Ref<PedalButton>(world.findNamed("Gas")->get<PedalButton>()));
    rt.runSeconds(1);  // settle on the springs
    return *truck;
  }
  Runtime rt;
  // Bound to the runtime's own world, so it must stay declared after rt, which is constructed
  // first.
  World& world = rt.world();
};

TEST_F(BulletVehicleTest, ThrottleDrivesForwardOnItsWheels) {
  SceneObject& truck = loadDrive();
  const float restY = truck.position().y;
  EXPECT_NEAR(restY, 0, 0.2f);  // standing on its suspension, not on its chassis
  rt.input().setAxis("Vertical", 1);
  rt.runSeconds(4);
  EXPECT_GT(truck.position().z, 10);
  // With no steering the truck must hold its line: half a metre of sideways drift is allowed over
  // the whole run.
  EXPECT_NEAR(truck.position().x, 0, 0.5f);
  EXPECT_GT(truck.get<VehicleDriveController>()->forwardSpeed, 5);
}

TEST_F(BulletVehicleTest, PositiveSteeringTurnsRightBackPedalBrakesThenReverses) {
  SceneObject& truck = loadDrive();
  rt.input().setAxis("Vertical", 1);
  rt.input().setAxis("Horizontal", 1);
  rt.runSeconds(3);
  // The truck starts out facing +Z, and its right-hand side is +X, so a positive axis has to raise
  // x.
  EXPECT_GT(truck.position().x, 2);
  rt.input().setAxis("Horizontal", 0);
  rt.input().setAxis("Vertical", -1);
  const auto& controller = *truck.get<VehicleDriveController>();
  int frames = 0;
  // The cap of 180 steps, three seconds at 60 steps a second, turns a truck that never slows into
  // a failed check instead of an endless loop.
  while (controller.forwardSpeed > 0.5f && frames < 180) {
    rt.step();
    ++frames;
  }
  EXPECT_LT(frames, 180);  // stopped within three seconds
  // The axis is still at -1 here: the same input that braked the truck now drives it backwards.
  rt.runSeconds(2);
  EXPECT_LT(controller.forwardSpeed, -1);  // and then backs up
}

TEST_F(BulletVehicleTest, GasPedalDrivesAndADisabledControllerDoesNot) {
  SceneObject& truck = loadDrive();
  auto* gas = world.findNamed("Gas")->get<PedalButton>();
  // The pedal stays pressed through both halves of the test, so the controller's enabled state is
  // the one thing that differs between standing still and driving.
  gas->press();
  truck.get<VehicleDriveController>()->setEnabled(false);
  rt.runSeconds(2);
  EXPECT_NEAR(truck.position().z, 0, 0.2f);
  truck.get<VehicleDriveController>()->setEnabled(true);
  rt.runSeconds(2);
  EXPECT_GT(truck.position().z, 3);
}

TEST_F(BulletVehicleTest, HandBrakeHoldsTheTruckAgainstThrottle) {
  SceneObject& truck = loadDrive();
  rt.input().press("Space");
  // A light throttle of 0.3 pulls against the brake; the 1.5 m limit below leaves room for some
  // creep but not for driving off.
  rt.input().setAxis("Vertical", 0.3f);
  rt.runSeconds(2);
  EXPECT_LT(truck.position().z, 1.5f);
}

TEST(BulletVehicleClassTest, HeavierClassesAccelerateMoreSlowly) {
  // Returns how far a truck of the class gets along +Z in three seconds of full throttle from
  // rest. The first second is for settling and gains no distance worth counting, since the axis is
  // still zero.
  auto distanceIn3s = [](TruckClass c) {
    RuntimeOptions o;
    o.registerComponents = registerEngineComponents;
    o.physics = std::make_unique<BulletPhysics>();
    Runtime rt(std::move(o));
    SceneObject* truck = nullptr;
    rt.scenes().addBuilder("Drive", [&](World& w) {
      SceneObject& g = w.create("Ground");
      g.setPosition({0, -0.5f, 0});
      g.add<BoxCollider>([](BoxCollider& b) { b.size = {1000, 1, 1000}; });
      truck = &buildTruck(w, "Truck", c, {0, 0, 0});
    });
    EXPECT_TRUE(rt.load("Drive"));
    rt.runSeconds(1);
    rt.input().setAxis("Vertical", 1);
    rt.runSeconds(3);
    return truck->position().z;
  };
  const float small = distanceIn3s(TruckClass::Small), big = distanceIn3s(TruckClass::Big),
              tanker = distanceIn3s(TruckClass::Tanker);
  EXPECT_GT(small, big);
  EXPECT_GT(big, tanker);
  // A floor under the slowest class, so the ordering cannot be satisfied by trucks that hardly
  // move.
  EXPECT_GT(tanker, 3);
}

TEST_F(BulletVehicleTest, SteeringEasesInAndOutAndItsLockNarrowsWithSpeed) {
  SceneObject& truck = loadDrive();
  const auto& controller = *truck.get<VehicleDriveController>();
  // The full lock is measured at a standstill first, then serves as the yardstick for the narrower
  // lock at speed.
  const float lock = controller.maxSteerDegrees;
  rt.input().setAxis("Horizontal", 1);
  rt.step();
  EXPECT_GT(controller.steerDegrees, 0);
  EXPECT_LT(controller.steerDegrees, lock * 0.2f);  // a key does not throw the wheels to full lock
  // The extra 0.05 s is three steps, which keeps the check clear of rounding at the very end of
  // the ramp.
  rt.runSeconds(controller.steerRampSeconds + 0.05);
  EXPECT_NEAR(controller.steerDegrees, lock, 0.5f);
  rt.input().setAxis("Horizontal", 0);
  rt.runSeconds(controller.steerRampSeconds);
  EXPECT_NEAR(controller.steerDegrees, 0, 0.5f);

  rt.input().setAxis("Vertical", 1);
  while (controller.forwardSpeed < controller.maxSpeed * 0.8f && truck.position().z < 800) rt.step();
  // Steering left makes the angle negative, so the two checks below bound its size between 30 and
  // 60 per cent of the standing lock.
  rt.input().setAxis("Horizontal", -1);
  rt.runSeconds(controller.steerRampSeconds + 0.05);
  EXPECT_LT(controller.steerDegrees, -lock * 0.3f);
  EXPECT_GT(controller.steerDegrees, -lock * 0.6f);  // at speed the same key asks far less
}

TEST_F(BulletVehicleTest, AutomaticGearboxChangesUpReversesAndIdlesInNeutral) {
  SceneObject& truck = loadDrive();
  // A live reference, not a copy: gear, revs and speed read through it change with every step.
  // Gear 0 is neutral, 1 to 5 are forward and -1 is reverse.
  const auto& c = *truck.get<VehicleDriveController>();
  EXPECT_EQ(c.gear, 0);
  const float idle = c.engineRpm;
  rt.input().setAxis("Vertical", 1);
  rt.step();
  EXPECT_EQ(c.gear, 1);
  int highest = 1;
  float topRpm = 0;
  // 2400 steps are 40 seconds. The maxima are gathered step by step because the top gear and the
  // highest revs need not both hold at the last one.
  for (int i = 0; i < 60 * 40; ++i) {
    rt.step();
    highest = std::max(highest, c.gear);
    topRpm = std::max(topRpm, c.engineRpm);
  }
  EXPECT_EQ(highest, 5);
  EXPECT_GT(topRpm, idle * 2);
  rt.input().setAxis("Vertical", -1);
  while (c.forwardSpeed > 0.5f) rt.step();
  EXPECT_LE(c.gear, 2);  // changed down while braking
  rt.runSeconds(2);
  EXPECT_EQ(c.gear, -1);
  EXPECT_LT(c.forwardSpeed, -0.5f);
  // With the pedal released the truck has four seconds to roll out of reverse, after which it must
  // be in neutral at the revs it started with.
  rt.input().setAxis("Vertical", 0);
  rt.runSeconds(4);
  EXPECT_EQ(c.gear, 0);
  EXPECT_NEAR(c.engineRpm, idle, 1);
}

// Every class stays on its wheels when held on full lock from a key at the
// autopilot's cruising speed and at top speed, and a short tap of the
// throttle moves even the heaviest truck.
TEST(BulletVehicleClassTest, FullLockAtSpeedDoesNotTipAndATapMoves) {
  for (TruckClass c : {TruckClass::Small, TruckClass::Big, TruckClass::Tanker}) {
    const float top = truckClassData(c).maxSpeed;
    for (float speed : {12.0f, top}) {
      RuntimeOptions o;
      o.registerComponents = registerEngineComponents;
      o.physics = std::make_unique<BulletPhysics>();
      Runtime rt(std::move(o));
      SceneObject* truck = nullptr;
      rt.scenes().addBuilder("Drive", [&](World& w) {
        SceneObject& g = w.create("Ground");
        // The ground reaches from z = -1500 to 1500 and the truck starts at -1000, which gives it
        // 2000 m to gather speed before the loop below gives up, and 500 m beyond that for the
        // turn.
        g.setPosition({0, -0.5f, 0});
        g.add<BoxCollider>([](BoxCollider& b) { b.size = {3000, 1, 3000}; });
        truck = &buildTruck(w, "Truck", c, {0, 0, -1000});
      });
      ASSERT_TRUE(rt.load("Drive"));
      rt.runSeconds(1);
      rt.input().setAxis("Vertical", 1);
      rt.runSeconds(0.35);
      rt.input().setAxis("Vertical", 0);
      rt.runSeconds(1);
      // The tap lasts 0.35 s and the truck then coasts for a second; it must have moved more than
      // 0.2 m from z = -1000.
      EXPECT_GT(truck->position().z, -999.8f) << static_cast<int>(c);
      const auto& controller = *truck->get<VehicleDriveController>();
      rt.input().setAxis("Vertical", 1);
      while (controller.forwardSpeed < speed - 0.3f && truck->position().z < 1000) rt.step();
      rt.input().setAxis("Vertical", 0);
      rt.input().setAxis("Horizontal", 1);
      float lowestUp = 1;
      for (int i = 0; i < 60 * 5; ++i) {
        rt.step();
        // Column 1 of the rotation is the truck's own up axis, and its y is the cosine of the
        // tilt: 1 when upright, 0 when lying on its side. Keeping the minimum catches a brief tip
        // that has righted itself by the end.
        lowestUp = std::min(lowestUp, truck->rotation().column(1).y);
      }
      // cos 15 degrees is about 0.966, so leaning 15 degrees or more in any of the 300 steps
      // fails.
      EXPECT_GT(lowestUp, std::cos(15 * kDegToRad)) << "class " << static_cast<int>(c) << " at " << speed << " m/s";
    }
  }
}

// The engine loop's pitch follows the revs; a hard brake at speed hisses
// once, not every step it is held.
TEST_F(BulletVehicleTest, EngineSoundFollowsTheRevsAndAHardBrakeHissesOnce) {
  SceneObject& truck = loadDrive();
  auto& c = *truck.get<VehicleDriveController>();
  SceneObject& engine = world.create("Engine", &truck);
  auto& loop = engine.add<SoundPlayer>([](SoundPlayer& p) { p.clip = {"engine", "sounds/engine.wav", 1.0f, true}; });
  SceneObject& brake = world.create("BrakeSound", &truck);
  auto& hiss = brake.add<SoundPlayer>([](SoundPlayer& p) { p.clip = {"brake", "sounds/brake.wav", 0.7f, false}; });
  c.engineSound = Ref<SoundPlayer>(&loop);
  c.brakeSound = Ref<SoundPlayer>(&hiss);
  // The sounds were attached after loading, so one step is needed before the controller has set
  // the loop's pitch.
  rt.step();
  EXPECT_NEAR(loop.pitch, VehicleDriveController::kIdlePitch, 0.01f);
  rt.input().setAxis("Vertical", 1);
  float highest = 0;
  for (int i = 0; i < 60 * 3; ++i) {
    rt.step();
    highest = std::max(highest, loop.pitch);
  }
  EXPECT_GT(highest, VehicleDriveController::kIdlePitch + 0.5f);
  // The peak is compared with the controller's own mapping from revs to pitch, taken at 92 per
  // cent of the governed revs.
  EXPECT_NEAR(highest, VehicleDriveController::enginePitch(VehicleDriveController::kGovernedRpm * 0.92f), 0.15f);
  // Counted before braking, so that a hiss played earlier in the run does not spoil the
  // comparison.
  const int before = rt.audio().playCount("brake");
  rt.input().setAxis("Vertical", -1);
  rt.runSeconds(1);
  EXPECT_EQ(rt.audio().playCount("brake"), before + 1);
}

// A wall between the truck and where the chase camera would sit pulls the
// camera in front of it; the view switch steps to the cab and to the top.
TEST_F(BulletVehicleTest, StrikingAWallAtSpeedThuds) {
  SceneObject& truck = loadDrive();
  SceneObject& thud = world.create("ImpactSound", &truck);
  auto& player = thud.add<SoundPlayer>([](SoundPlayer& p) { p.clip = {"hit", "sounds/hit.wav", 0.25f, false}; });
  truck.get<VehicleDriveController>()->impactSound = Ref<SoundPlayer>(&player);
  SceneObject& wall = world.create("Wall");
  // The wall stands on the ground, from y = 0 to 6, with its near face at z = 29.5. The truck must
  // end up between 20 and 30: it got there and did not pass through.
  wall.setPosition({0, 3, 30});
  wall.add<BoxCollider>([](BoxCollider& b) { b.size = {30, 6, 1}; });
  rt.input().setAxis("Vertical", 1);
  rt.runSeconds(8);
  EXPECT_LT(truck.position().z, 30) << truck.position().z;
  EXPECT_GT(truck.position().z, 20) << truck.position().z;
  // At least one, because the throttle stays down and the truck may strike the wall again.
  EXPECT_GE(rt.audio().playCount("hit"), 1);
}

TEST_F(BulletVehicleTest, ChaseCameraKeepsInFrontOfWallsAndSwitchesViews) {
  SceneObject& truck = loadDrive();
  SceneObject& cam = *world.findNamed("Main Camera");
  auto& chase = *truck.get<ChaseCameraConfig>();
  SceneObject& wall = world.create("Wall");
  // At 1 m thick, the wall turns its near face to the truck at z = -6.5, the limit checked below.
  wall.setPosition({0, 3, -7});
  wall.add<BoxCollider>([](BoxCollider& b) { b.size = {30, 6, 1}; });
  rt.step();
  chase.apply();
  EXPECT_GT(cam.position().z, -6.5f) << "in front of the wall, not behind it";
  // A positive dot product means the truck lies ahead of the camera, not behind it.
  EXPECT_GT(dot(cam.forward(), truck.position() - cam.position()), 0);
  const float chaseFov = cam.get<Camera>()->fieldOfView;
  EXPECT_GE(chaseFov, 18);
  EXPECT_LE(chaseFov, 70);

  auto& views = cam.add<CameraViewSwitch>();
  views.next();
  // The camera's place is read only after apply, which moves it at once for the view just chosen.
  chase.apply();
  EXPECT_EQ(views.view, CameraView::Cab);
  EXPECT_GT(cam.position().z, truck.position().z);  // in the front of the cab
  // Above 0.9 the view is within about 26 degrees of +Z; the top view is held to the same margin
  // around straight down.
  EXPECT_GT(cam.forward().z, 0.9f);                 // looking down the road
  views.next();
  chase.apply();
  EXPECT_EQ(views.view, CameraView::TopDown);
  EXPECT_GT(cam.position().y, truck.position().y + 20);
  EXPECT_LT(cam.forward().y, -0.9f);
  views.next();
  EXPECT_EQ(views.view, CameraView::Chase);
}

TEST_F(BulletVehicleTest, ChaseCameraEasesBehindTheTruckAndApplySnaps) {
  SceneObject& truck = loadDrive();
  SceneObject& cam = *world.findNamed("Main Camera");
  auto& chase = *truck.get<ChaseCameraConfig>();
  // Holds because the truck still faces +Z, so behind it is simply -Z.
  const Vec3 behind = truck.position() + Vec3{0, chase.height, -chase.distance};
  EXPECT_NEAR(distance(cam.position(), behind), 0, 0.5f);  // a second of easing from the origin
  // Moving the target away gives the camera a gap to close: one step must leave part of it open,
  // and apply must close it to a centimetre.
  chase.distance = 30;
  rt.step();
  const float gap = distance(cam.position(), truck.position() + Vec3{0, chase.height, -30});
  EXPECT_GT(gap, 1);  // eases, does not jump
  chase.apply();
  EXPECT_NEAR(distance(cam.position(), truck.position() + Vec3{0, chase.height, -30}), 0, 0.01f);
  EXPECT_GT(dot(cam.forward(), truck.position() - cam.position()), 0);  // looks at the truck
}

}  // namespace
}  // namespace hauler
