// The Bullet backend against the engine contract: trigger and collision
// contacts with the child-collider rule, end events when an object or a
// collider goes away, the kinematic switch, teleports, ray casts, capsule
// resizing and determinism.

#include "engine/bullet_physics.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bot/truck_rig.h"
#include "engine/runtime.h"
#include "platform/engine_components.h"
#include "tests/support/recorder.h"

namespace hauler {
namespace {

using test::Recorder;
using ::testing::Contains;
using ::testing::Each;
using ::testing::HasSubstr;
using ::testing::IsSupersetOf;
using ::testing::Not;

// Drives BulletPhysics through a whole Runtime and judges it by what the scene shows afterwards.
// The fixture hands the backend to the runtime and keeps a raw pointer for its counters. A test
// loads a scene from a builder lambda, steps the runtime, then reads positions, ray hits or the
// shared journal. Recorder components write lines such as "gate:trigger-begin BallShape" into that
// journal, and drain() empties it, so each check covers the time since the previous drain.
// driveAndHash works without the fixture and builds its own runtime on each call.
void registerTestComponents(ComponentRegistry& r) {
  registerEngineComponents(r);
  r.add<Recorder>("Recorder");
}

class BulletPhysicsTest : public ::testing::Test {
 protected:
  BulletPhysicsTest() : rt(options()) {}
  // Runs while rt is being constructed and sets bullet as a side effect, so each call points
  // bullet at the backend it has just made. The raw pointer has to be taken before the move hands
  // ownership to the options.
  RuntimeOptions options() {
    RuntimeOptions o;
    o.registerComponents = registerTestComponents;
    auto physics = std::make_unique<BulletPhysics>();
    bullet = physics.get();
    o.physics = std::move(physics);
    return o;
  }
  void load(const std::function<void(World&)>& fn) {
    rt.scenes().addBuilder("Test", fn);
    // The builder runs inside rt.load, so pointers that a test's lambda fills in are usable once
    // this returns.
    ASSERT_TRUE(rt.load("Test"));
  }
  void record(SceneObject& o, const std::string& label) {
    o.add<Recorder>([&](Recorder& r) {
      r.label = label;
      r.journal = &journal;
      // The exact journal comparisons below list creation and contact entries but no frame
      // entries, so frame recording has to stay off for them to match.
      r.recordFrames = false;
    });
  }
  static SceneObject& ground(World& w) {
    SceneObject& g = w.create("Ground");
    // A box one unit thick centred at y = -0.5 puts the walking surface at exactly y = 0, the
    // height the other scenes measure from.
    g.setPosition({0, -0.5f, 0});
    g.add<BoxCollider>([](BoxCollider& b) { b.size = {2000, 1, 2000}; });
    return g;
  }
  // A ball body whose sphere sits on a child object.
  static SceneObject& ball(World& w, Vec3 at) {
    SceneObject& b = w.create("Ball");
    b.setPosition(at);
    b.add<PhysicsBody>([](PhysicsBody& p) { p.useGravity = false; });
    // Keeping the collider off the body's own object is what exercises the child rule: the other
    // side's journal names "BallShape", while events reach both the shape and the body above it.
    SceneObject& shape = w.create("BallShape", &b);
    shape.add<SphereCollider>([](SphereCollider& s) { s.radius = 0.5f; });
    return b;
  }
  static SceneObject& trigger(World& w, const std::string& name, Vec3 at) {
    SceneObject& t = w.create(name);
    t.setPosition(at);
    t.add<BoxCollider>([](BoxCollider& b) {
      b.isTrigger = true;
      b.size = {2, 2, 2};
    });
    return t;
  }
  // Returns the entries so far and leaves an empty journal in one move, so a later exact
  // comparison is not disturbed by older lines.
  std::vector<std::string> drain() { return std::exchange(journal, {}); }

  // Before the runtime: recorders write into it while the runtime tears down.
  std::vector<std::string> journal;
  // Must stay declared before rt: members initialise in declaration order, and options(), called
  // for rt, assigns this pointer. Declared after rt, it would be reset to nullptr afterwards.
  BulletPhysics* bullet = nullptr;
  Runtime rt;
  World& world = rt.world();
};

TEST_F(BulletPhysicsTest, BodyPassingThroughTriggerBeginsStaysAndEndsOnBothSidesAndOnTheBody) {
  SceneObject* b = nullptr;
  load([&](World& w) {
    b = &ball(w, {0, 1, -10});
    record(*b, "body");
    record(*b->child(0), "shape");
    record(trigger(w, "Gate", {0, 1, 0}), "gate");
  });
  b->get<PhysicsBody>()->addImpulse({0, 0, 5});  // 5 m/s toward the gate
  rt.runSeconds(1.5);                            // the sphere's front reaches the gate after 1.7 s
  EXPECT_THAT(journal, Not(Contains("gate:trigger-begin BallShape")));
  rt.runSeconds(0.4);
  // The first stay comes on the begin step.
  EXPECT_THAT(drain(), IsSupersetOf({"shape:trigger-begin Gate", "body:trigger-begin Gate",
                                     "gate:trigger-begin BallShape", "shape:trigger-stay Gate"}));
  rt.step();
  EXPECT_THAT(drain(),
              IsSupersetOf({"shape:trigger-stay Gate", "body:trigger-stay Gate", "gate:trigger-stay BallShape"}));
  rt.runSeconds(1.0);
  EXPECT_THAT(drain(), IsSupersetOf({"shape:trigger-end Gate", "body:trigger-end Gate", "gate:trigger-end BallShape"}));
  EXPECT_GT(b->position().z, 3);  // triggers do not push
  EXPECT_NEAR(b->get<PhysicsBody>()->velocity.z, 5, 0.01f);
}

TEST_F(BulletPhysicsTest, CollisionBeginsOnLandingAndEndsOnLiftOff) {
  SceneObject* crate = nullptr;
  load([&](World& w) {
    ground(w);
    crate = &w.create("Crate");
    crate->setPosition({0, 2, 0});
    crate->add<PhysicsBody>([](PhysicsBody& p) { p.mass = 10; });
    crate->add<BoxCollider>();
    record(*crate, "crate");
  });
  rt.runSeconds(1.5);
  // Equality also shows that the landing gives a single begin: bouncing or settling must not add
  // an end or a second begin while the crate comes to rest.
  EXPECT_EQ(drain(), (std::vector<std::string>{"crate:created", "crate:enabled", "crate:first",
                                               "crate:collision-begin Ground"}));
  EXPECT_NEAR(crate->position().y, 0.5f, 0.05f);  // resting on the ground
  // An impulse of 80 on a mass of 10 gives 8 m/s upward, enough for the crate to be still in the
  // air 0.3 s later, so no second begin can follow the end.
  crate->get<PhysicsBody>()->addImpulse({0, 80, 0});
  rt.runSeconds(0.3);
  EXPECT_EQ(drain(), std::vector<std::string>{"crate:collision-end Ground"});
}

// Each way a contact can go away without the objects parting, for an
// overlap with a trigger and for a solid contact (which would otherwise be
// held a few steps after its last touching point): it ends at the next step.
struct GoneCase {
  const char* name;
  bool solid;
  std::function<void(SceneObject& other)> remove;
};

class ContactGoneTest : public BulletPhysicsTest, public ::testing::WithParamInterface<GoneCase> {};

TEST_P(ContactGoneTest, EndsTheContactWithEndEventsAtTheNextStep) {
  const bool solid = GetParam().solid;
  SceneObject* other = nullptr;
  load([&](World& w) {
    SceneObject* b = nullptr;
    if (solid) {
      other = &ground(w);
      b = &w.create("Crate");
      b->setPosition({0, 0.5f, 0});
      b->add<PhysicsBody>([](PhysicsBody& p) { p.mass = 10; });
      b->add<BoxCollider>();
    } else {
      b = &ball(w, {0, 1, 0});
      other = &trigger(w, "Gate", {0, 1, 0});
    }
    record(*b, "body");
  });
  const std::string kind = solid ? "body:collision-" : "body:trigger-", name = " " + other->name();
  rt.step(2);
  EXPECT_THAT(drain(), Contains(kind + "begin" + name));
  GetParam().remove(*other);
  rt.step();
  EXPECT_THAT(drain(), Contains(kind + "end" + name));
  rt.step(3);
  EXPECT_THAT(drain(), Each(Not(HasSubstr(name))));
}

INSTANTIATE_TEST_SUITE_P(
    Ways, ContactGoneTest,
    ::testing::Values(
        GoneCase{"TriggerDeactivated", false, [](SceneObject& g) { g.setActive(false); }},
        GoneCase{"TriggerColliderDisabled", false, [](SceneObject& g) { g.get<BoxCollider>()->setEnabled(false); }},
        GoneCase{"SolidDeactivated", true, [](SceneObject& g) { g.setActive(false); }},
        GoneCase{"SolidColliderDisabled", true, [](SceneObject& g) { g.get<BoxCollider>()->setEnabled(false); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BulletPhysicsTest, DestroyedObjectLeavesNoContactBehind) {
  SceneObject *b = nullptr, *gate = nullptr;
  load([&](World& w) {
    b = &ball(w, {0, 1, 0});
    record(*b, "body");
    gate = &trigger(w, "Gate", {0, 1, 0});
  });
  rt.step(2);
  world.destroy(*gate);
  rt.step();  // freed at the end of this frame
  // Throws away whatever the removal itself produced. This test makes no claim about an end event
  // for a destroyed object, just that no stay follows.
  drain();
  rt.step(3);
  EXPECT_THAT(drain(), Not(Contains("body:trigger-stay Gate")));
  // The ball's body is the one object that may remain in the backend; a count of 2 would mean the
  // destroyed gate was still held there.
  EXPECT_EQ(bullet->objectCount(), 1);
}

TEST_F(BulletPhysicsTest, KinematicSwitchStopsAMovingTruckDead) {
  SceneObject* truck = nullptr;
  load([&](World& w) {
    ground(w);
    truck = &buildTruck(w, "Truck", TruckClass::Small, {0, 0, 0});
  });
  rt.input().setAxis("Vertical", 1);
  rt.runSeconds(3);
  ASSERT_GT(truck->get<PhysicsBody>()->velocity.z, 3);
  truck->get<PhysicsBody>()->setKinematic(true);
  // One step lets the switch take effect before the reference position is read. The throttle stays
  // at 1 for the following second, so the exact comparison also shows that the drive no longer
  // moves the truck.
  rt.step();
  const Vec3 stopped = truck->position();
  rt.runSeconds(1);
  EXPECT_EQ(truck->position(), stopped);
  EXPECT_EQ(truck->get<PhysicsBody>()->velocity, Vec3{});
}

// A body placed by the game before the first step (a spawned car set on
// its road) is put there, as it would be after its first step.
TEST_F(BulletPhysicsTest, BodyMovedBeforeItsFirstStepStartsWhereItWasPut) {
  SceneObject* car = nullptr;
  load([&](World& w) {
    car = &w.create("Car");
    car->add<PhysicsBody>([](PhysicsBody& b) { b.setKinematic(true); });
    car->add<BoxCollider>();
  });
  // Moves the car after loading but before a step has run, the moment when the backend could still
  // hold the pose the object was created with.
  car->setPosition({0, 0, 10});
  rt.step();
  RayHit hit;
  ASSERT_TRUE(world.raycast({0, 0, 0}, {0, 0, 1}, 20, hit));
  // The car's box reaches 0.5 from its centre, so the face toward the ray is at 10 - 0.5 = 9.5.
  EXPECT_NEAR(hit.distance, 9.5f, 0.01f);
}

TEST_F(BulletPhysicsTest, TeleportedBodyContinuesFromItsNewPlace) {
  SceneObject* crate = nullptr;
  load([&](World& w) {
    ground(w);
    crate = &w.create("Crate");
    crate->add<PhysicsBody>();
    // Raising the box by half its height puts the object's origin at its base, so a resting crate
    // reads y = 0 and not 0.5.
    crate->add<BoxCollider>([](BoxCollider& b) { b.center = {0, 0.5f, 0}; });
  });
  rt.runSeconds(0.5);
  // Half a second of simulation before the move gives the body a settled state of its own. If that
  // state won over the scene's, the crate would be back near the origin after the next steps.
  crate->setPosition({40, 0, 30});
  rt.runSeconds(0.5);
  EXPECT_NEAR(crate->position().x, 40, 0.01f);
  EXPECT_NEAR(crate->position().z, 30, 0.01f);
  EXPECT_NEAR(crate->position().y, 0, 0.05f);
}

struct RayCase {
  const char* name;
  Vec3 origin, direction;
  float maxDistance;
  bool triggers;
  const char* expected;  // nullptr: no hit
  // Compared only when expected is set; the miss case leaves it at 0.
  float distance;
};

class BulletRayTest : public BulletPhysicsTest, public ::testing::WithParamInterface<RayCase> {};

TEST_P(BulletRayTest, FindsTheNearestColliderWithinLength) {
  load([&](World& w) {
    ground(w);
    trigger(w, "Zone", {0, 1, 5});
    SceneObject& post = w.create("Post");
    post.setPosition({0, 1, 10});
    post.add<BoxCollider>([](BoxCollider& b) { b.size = {1, 2, 1}; });
  });
  const RayCase& c = GetParam();
  RayHit hit;
  // The result is checked against expected first, because hit is read only after a ray that found
  // something.
  const bool found = world.raycast(c.origin, c.direction, c.maxDistance, hit, c.triggers);
  if (!c.expected) {
    EXPECT_FALSE(found);
    return;
  }
  ASSERT_TRUE(found);
  EXPECT_EQ(hit.object->name(), c.expected);
  EXPECT_NEAR(hit.distance, c.distance, 0.01f);
}

// The post is 1 deep at z = 10, so its near face is at 9.5; the zone is 2 deep at z = 5, so its
// near face is at 4 and wins once triggers count. The post spans y 0 to 2, so the last ray starts
// inside it at y = 1, passes out through it and meets the ground 1 further down. From y = 3 a ray
// of 2.5 ends at 0.5, short of the ground.
INSTANTIATE_TEST_SUITE_P(
    Rays, BulletRayTest,
    ::testing::Values(RayCase{"ShortRayDownHitsWideGround", {100, 0.3f, -700}, {0, -1, 0}, 0.5f, false, "Ground", 0.3f},
                      RayCase{"TooShortMisses", {0, 3, 0}, {0, -1, 0}, 2.5f, false, nullptr, 0},
                      RayCase{"TriggerIgnored", {0, 1, 0}, {0, 0, 1}, 20, false, "Post", 9.5f},
                      RayCase{"TriggerAskedFor", {0, 1, 0}, {0, 0, 1}, 20, true, "Zone", 4},
                      RayCase{"StartingInsideSkipsThatCollider", {0, 1, 10}, {0, -1, 0}, 5, false, "Ground", 1}),
    [](const auto& info) { return std::string(info.param.name); });

// A body's parts are checked every step (a character crouching resizes its
// capsule); a static collider takes its new size when its object moves.
TEST_F(BulletPhysicsTest, ResizedCapsuleIsWhatRaysMeet) {
  for (const bool onBody : {true, false}) {
    SCOPED_TRACE(onBody ? "on a kinematic body" : "static");
    Runtime fresh(options());
    CapsuleCollider* cap = nullptr;
    SceneObject* figure = nullptr;
    fresh.scenes().addBuilder("Test", [&](World& w) {
      figure = &w.create("Figure");
      if (onBody) figure->add<PhysicsBody>([](PhysicsBody& b) { b.setKinematic(true); });
      cap = &figure->add<CapsuleCollider>([](CapsuleCollider& c) {
        c.radius = 0.3f;
        c.height = 1.8f;
      });
    });
    ASSERT_TRUE(fresh.load("Test"));
    World& w = fresh.world();
    RayHit hit;
    ASSERT_TRUE(w.raycast({-5, 0, 0}, {1, 0, 0}, 10, hit));
    EXPECT_NEAR(hit.distance, 4.7f, 0.01f);
    EXPECT_FALSE(w.raycast({0, 3, 0}, {0, -1, 0}, 1.5f, hit));
    cap->radius = 1;
    cap->height = 5;
    if (onBody)
      fresh.step();
    else
      figure->setPosition(figure->position());
    ASSERT_TRUE(w.raycast({-5, 0, 0}, {1, 0, 0}, 10, hit));
    EXPECT_NEAR(hit.distance, 4, 0.01f);
    ASSERT_TRUE(w.raycast({0, 3, 0}, {0, -1, 0}, 1.5f, hit));
    EXPECT_NEAR(hit.distance, 0.5f, 0.01f);
  }
}

// A truck pushing against a wall for seconds loses and finds its contact
// points from step to step; that is still one collision, which ends once
// it backs away.
TEST_F(BulletPhysicsTest, SustainedPushIsOneCollision) {
  load([&](World& w) {
    ground(w);
    buildTruck(w, "Truck", TruckClass::Small, {0, 0, 0});
    SceneObject& wall = w.create("Wall");
    // The wall stands on the ground with its near face at z = 5.5, leaving the truck a short run
    // before it makes contact.
    wall.setPosition({0, 1.5f, 6});
    wall.add<BoxCollider>([](BoxCollider& b) { b.size = {8, 3, 1}; });
    record(wall, "wall");
  });
  rt.step();
  drain();
  rt.input().setAxis("Vertical", 1);
  rt.runSeconds(6);
  // Six seconds of pushing must leave exactly one line. If losing the contact points for a step
  // counted as parting, end and begin pairs would appear here.
  EXPECT_EQ(drain(), std::vector<std::string>{"wall:collision-begin Truck"});
  rt.input().setAxis("Vertical", -1);
  rt.runSeconds(3);
  EXPECT_EQ(drain(), std::vector<std::string>{"wall:collision-end Truck"});
}

// A truck's body shape is built once: its parts' poses in its frame come out
// the same every step, however it drives.
TEST_F(BulletPhysicsTest, DrivingTruckKeepsItsBody) {
  load([&](World& w) {
    ground(w);
    buildTruck(w, "Truck", TruckClass::Big, {0, 0, 0});
  });
  rt.input().setAxis("Vertical", 1);
  for (int i = 0; i < 6; ++i) {
    // Steers left on even passes and right on odd ones, changing over each half second, so the
    // body turns and leans while its wheels move.
    rt.input().setAxis("Horizontal", i % 2 ? 1.0f : -1.0f);
    rt.runSeconds(0.5);
  }
  // The ground has no PhysicsBody and does not add to the count. A value above 1 means the truck's
  // shape was made again during the drive.
  EXPECT_EQ(bullet->bodyBuilds(), 1);
}

// What rays meet follows the scene as it stands between steps.
TEST_F(BulletPhysicsTest, RaysMeetStaticCollidersWhereTheSceneHasThem) {
  SceneObject *post = nullptr, *holder = nullptr;
  load([&](World& w) {
    holder = &w.create("Holder");
    post = &w.create("Post", holder);
    post->setLocalPosition({0, 0, 5});
    post->add<BoxCollider>();
  });
  struct Step {
    const char* what;
    std::function<void()> change;
    float distance;  // 0: no hit
  } steps[] = {
      {"as loaded", [] {}, 4.5f},
      {"object moved",
       [&] {
         post->setLocalPosition({0, 0, 8});
       },
       7.5f},
      {"parent moved",
       [&] {
         holder->setPosition({0, 0, -2});
       },
       5.5f},
      {"collider disabled", [&] { post->get<BoxCollider>()->setEnabled(false); }, 0},
      {"collider enabled", [&] { post->get<BoxCollider>()->setEnabled(true); }, 5.5f},
      {"parent deactivated", [&] { holder->setActive(false); }, 0},
      {"parent activated", [&] { holder->setActive(true); }, 5.5f},
  };
  for (const Step& step : steps) {
    step.change();
    RayHit hit;
    const bool found = world.raycast({0, 0, 0}, {0, 0, 1}, 20, hit);
    EXPECT_EQ(found, step.distance > 0) << step.what;
    if (found) {
      EXPECT_NEAR(hit.distance, step.distance, 0.01f) << step.what;
    }
  }
}

// Statics stand outside Bullet's list of moving things: a body still rests
// on one, falls when it goes and meets it again where it comes back.
TEST_F(BulletPhysicsTest, BodyRestsOnAStaticLedgeAndFallsWhenItGoes) {
  SceneObject *ledge = nullptr, *crate = nullptr;
  load([&](World& w) {
    ground(w);
    ledge = &w.create("Ledge");
    ledge->setPosition({0, 2, 0});
    ledge->add<BoxCollider>([](BoxCollider& b) { b.size = {4, 1, 4}; });
    crate = &w.create("Crate");
    crate->setPosition({0, 4, 0});
    crate->add<PhysicsBody>([](PhysicsBody& p) { p.mass = 10; });
    crate->add<BoxCollider>();
  });
  rt.runSeconds(1.5);
  EXPECT_NEAR(crate->position().y, 3.0f, 0.05f);
  ledge->get<BoxCollider>()->setEnabled(false);
  rt.runSeconds(1.5);
  EXPECT_NEAR(crate->position().y, 0.5f, 0.05f);
  ledge->setPosition({10, 2, 0});
  ledge->get<BoxCollider>()->setEnabled(true);
  RayHit hit;
  ASSERT_TRUE(world.raycast({10, 10, 0}, {0, -1, 0}, 20, hit));
  EXPECT_EQ(hit.object, ledge);
  EXPECT_NEAR(hit.distance, 7.5f, 0.01f);
  crate->setPosition({10, 4, 0});
  rt.runSeconds(1.5);
  EXPECT_NEAR(crate->position().y, 3.0f, 0.05f);
  EXPECT_EQ(bullet->objectCount(), 3);
}

// A body of many parts laid on a grid (its parts' tree is built at once,
// sorted across both axes): a ray down onto each part meets that part, and
// the body rests on the ground.
TEST_F(BulletPhysicsTest, BodyOfManyPartsIsMetAtEachPartAndRests) {
  constexpr int kColumns = 20, kParts = 300;
  SceneObject* rig = nullptr;
  std::vector<SceneObject*> parts;
  auto spot = [](int i) { return Vec3{static_cast<float>(i % kColumns), 0, static_cast<float>(i / kColumns)}; };
  load([&](World& w) {
    ground(w);
    rig = &w.create("Rig");
    rig->setPosition({0, 2, 0});
    rig->add<PhysicsBody>([](PhysicsBody& b) { b.mass = 100; });
    for (int i = 0; i < kParts; ++i) {
      SceneObject& part = w.create("Part" + std::to_string(i), rig);
      part.setLocalPosition(spot(i));
      part.add<BoxCollider>([](BoxCollider& b) { b.size = {0.9f, 1, 0.9f}; });
      parts.push_back(&part);
    }
  });
  rt.step();
  for (int i = 0; i < kParts; ++i) {
    RayHit hit;
    ASSERT_TRUE(world.raycast(rig->position() + spot(i) + Vec3{0, 10, 0}, {0, -1, 0}, 20, hit)) << i;
    EXPECT_EQ(hit.object, parts[static_cast<std::size_t>(i)]) << i;
  }
  rt.runSeconds(2);
  EXPECT_NEAR(rig->position().y, 0.5f, 0.05f);
  EXPECT_EQ(bullet->bodyBuilds(), 1);
}

// A trigger on a body's child moves with the body, also when the game
// places the body somewhere else.
TEST_F(BulletPhysicsTest, TriggerOnABodyFollowsIt) {
  SceneObject* b = nullptr;
  load([&](World& w) {
    b = &ball(w, {0, 1, 0});
    SceneObject& sensor = w.create("Sensor", b);
    sensor.setLocalPosition({0, 0, 2});
    sensor.add<BoxCollider>([](BoxCollider& c) { c.isTrigger = true; });
  });
  b->get<PhysicsBody>()->addImpulse({3, 0, 0});
  rt.runSeconds(1);
  RayHit hit;
  // Both rays ask for triggers. From behind, the ball's surface at z = -0.5 comes before the
  // sensor, so the solid shape answers although the sensor lies on the same line.
  ASSERT_TRUE(world.raycast({b->position().x, 1, -5}, {0, 0, 1}, 20, hit, true));
  EXPECT_EQ(hit.object->name(), "BallShape");
  ASSERT_TRUE(world.raycast({b->position().x, 1, 10}, {0, 0, -1}, 20, hit, true));
  EXPECT_EQ(hit.object->name(), "Sensor");
  // The sensor's centre is 2 ahead of the body and its far face at 2.5, hence 10 - 2.5 = 7.5. The
  // same figure holds after the teleport, which is checked without a step in between.
  EXPECT_NEAR(hit.distance, 7.5f, 0.05f);
  b->setPosition({50, 1, 0});
  ASSERT_TRUE(world.raycast({50, 1, 10}, {0, 0, -1}, 20, hit, true));
  EXPECT_EQ(hit.object->name(), "Sensor");
  EXPECT_NEAR(hit.distance, 7.5f, 0.05f);
}

// A tractor and, as its child, a trailer body on a kingpin joint at the
// tractor's rear face; neither falls.
struct Rig {
  SceneObject* tractor;
  SceneObject* trailer;
};
Rig buildRig(World& w, float tractorMass) {
  SceneObject& tractor = w.create("Tractor");
  tractor.setPosition({0, 1, 0});
  tractor.add<PhysicsBody>([&](PhysicsBody& b) {
    b.mass = tractorMass;
    b.useGravity = false;
  });
  tractor.add<BoxCollider>([](BoxCollider& b) { b.size = {2, 2, 4}; });
  SceneObject& trailer = w.create("Trailer", &tractor);
  // The trailer is 6 long, so its front face lies at -5 + 3 = -2, exactly on the tractor's rear
  // face. The boxes touch from the start, and the joint has to keep that from counting as a
  // collision.
  trailer.setLocalPosition({0, 0, -5});
  trailer.add<PhysicsBody>([](PhysicsBody& b) {
    b.mass = 100;
    b.useGravity = false;
  });
  trailer.add<BoxCollider>([](BoxCollider& b) { b.size = {2, 2, 6}; });
  trailer.add<PhysicsJoint>([](PhysicsJoint& j) {
    // Given in the trailer's own frame: 3 ahead of its centre is the same point as 2 behind the
    // tractor's. Only yaw has a range; pitch and roll are held at 0.
    j.anchor = {0, 0, 3};
    j.lowerDegrees = {0, -30, 0};
    j.upperDegrees = {0, 30, 0};
  });
  return {&tractor, &trailer};
}

// How far the trailer's kingpin is from the tractor's hitch point.
float kingpinGap(const Rig& r) {
  return distance(r.trailer->transformPoint({0, 0, 3}), r.tractor->transformPoint({0, 0, -2}));
}

// Relative yaw in degrees, in (-180, 180].
float trailerYaw(const Rig& r) {
  // The trailer is a child of the tractor, so its local rotation is already the angle between the
  // two. A reading of 350 becomes -10.
  const float y = r.trailer->localEuler().y;
  return y > 180 ? y - 360 : y;
}

TEST_F(BulletPhysicsTest, JointedTrailerFollowsItsTractorWithoutHittingIt) {
  Rig rig{};
  load([&](World& w) {
    rig = buildRig(w, 1000);
    record(*rig.tractor, "tractor");
  });
  rt.step();
  drain();
  rig.tractor->get<PhysicsBody>()->addImpulse({0, 0, 5000});
  rt.runSeconds(1);
  // The impulse is shared by 1000 + 100 of mass, roughly 4.5 m/s for the pair, so the trailer
  // should move well over the 3 asked for.
  EXPECT_GT(rig.trailer->position().z, -5 + 3);  // pulled along
  EXPECT_LT(kingpinGap(rig), 0.05f);
  EXPECT_NEAR(trailerYaw(rig), 0, 0.5f);
  EXPECT_EQ(bullet->bodyBuilds(), 2) << "two bodies, each built once";
  EXPECT_THAT(drain(), Not(Contains("tractor:collision-begin Trailer")));
}

TEST_F(BulletPhysicsTest, JointedTrailerSwingsOnlyAsFarAsItsYawLimit) {
  Rig rig{};
  // A tractor ten thousand times heavier than the trailer hardly turns when tugged, so the
  // relative yaw is the trailer's own swing.
  load([&](World& w) { rig = buildRig(w, 1e6f); });
  rt.step();
  rig.trailer->get<PhysicsBody>()->addImpulse({600, 0, 0});
  float widest = 0;
  for (int i = 0; i < 120; ++i) {
    rt.step();
    widest = std::max(widest, std::fabs(trailerYaw(rig)));
  }
  // The two bounds bracket the 30 degree limit: the swing must really reach its neighbourhood, and
  // may overshoot by less than 2 degrees.
  EXPECT_GT(widest, 25);
  EXPECT_LT(widest, 32);
  EXPECT_LT(kingpinGap(rig), 0.05f);
}

// A truck weaving across the ground past a few crates.
std::uint64_t driveAndHash() {
  RuntimeOptions o;
  o.registerComponents = registerEngineComponents;
  auto physics = std::make_unique<BulletPhysics>();
  BulletPhysics* bullet = physics.get();
  o.physics = std::move(physics);
  Runtime rt(std::move(o));
  rt.scenes().addBuilder("Drive", [](World& w) {
    SceneObject& g = w.create("Ground");
    g.setPosition({0, -0.5f, 0});
    g.add<BoxCollider>([](BoxCollider& b) { b.size = {400, 1, 400}; });
    buildTruck(w, "Truck", TruckClass::Big, {0, 0, 0});
    for (int i = 0; i < 5; ++i) {
      SceneObject& c = w.create("Crate");
      c.setPosition({static_cast<float>(i) - 2, 0.5f, 20});
      c.add<PhysicsBody>([](PhysicsBody& p) { p.mass = 50; });
      c.add<BoxCollider>();
    }
  });
  EXPECT_TRUE(rt.load("Drive"));
  rt.input().setAxis("Vertical", 1);
  for (int i = 0; i < 600; ++i) {
    // Changes side after 90 steps: -0.6 for steps 0 to 89, 0.6 for 90 to 179, and so on, which
    // gives the hash a path with turns in both directions.
    rt.input().setAxis("Horizontal", (i / 90) % 2 ? 0.6f : -0.6f);
    rt.step();
  }
  // Read while rt is still alive, since the runtime owns the backend behind this pointer.
  return bullet->stateHash();
}

// Each call starts from a new runtime and an identical scene, so a difference in the hashes comes
// from the simulation and not from leftovers.
TEST(BulletDeterminismTest, TwoRunsOfTheSameDriveEndInTheSameState) { EXPECT_EQ(driveAndHash(), driveAndHash()); }

}  // namespace
}  // namespace hauler
