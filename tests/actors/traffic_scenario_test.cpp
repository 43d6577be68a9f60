// Traffic and pedestrians: AI traffic stopping on contact, city traffic
// failing the level, a passenger boarding his vehicle, and the mirror view.

#include <gtest/gtest.h>

#include "actors/AI.h"
#include "actors/AttachMirror.h"
#include "actors/CarAi.h"
#include "actors/Collide_Wit_Ai.h"
#include "actors/man.h"
#include "missions/GameManager.h"
#include "platform/animation.h"
#include "platform/path_mover.h"
#include "platform/physics.h"
#include "tests/missions/parking_scene.h"
#include "tests/support/test_runtime.h"

namespace hauler {
namespace {

class TrafficTest : public ::testing::Test {
 protected:
  TrafficTest() : rt(test::gameOptions()) {}
  // The truck is created before fn runs, so fn can add to a scene that already has it. The step
  // afterwards gives the new components their first frame. Each load replaces the truck pointer,
  // so a test must not keep the old one across loads.
  void load(const std::function<void(World&)>& fn) {
    // Each load is its own scene, so a test may load several.
    test::loadBuilt(rt, "S" + std::to_string(loads++), [this, fn](World& w) {
      truck = &w.create("Truck");
      truck->setTag("Player");
      truck->add<PhysicsBody>();
      truck->add<BoxCollider>();
      fn(w);
    });
    rt.step();
  }
  // A city run manager in its slot, held back from its own set-up.
  GameManager& cityManager(World& w) {
    SceneObject& o = w.create("City");
    // The panel must exist before the manager is added, because the manager's set-up callback
    // reads failPanel.
    failPanel = &w.create("FailPanal");
    failPanel->setActive(false);
    auto& m = o.add<GameManager>([this](GameManager& g) { g.FailPanal = failPanel; });
    m.setEnabled(false);
    GameManager::instance = &m;
    return m;
  }

  Runtime rt;
  SceneObject* truck = nullptr;
  SceneObject* failPanel = nullptr;
  int loads = 0;
};

// A second is 60 steps here. The step that delivers the end of contact starts the wait, 119 more
// steps leave the car stopped, and the 120th lets it drive on.
TEST_F(TrafficTest, AIStopsOnContactWithTheTruckAndDrivesOnTwoSecondsAfterItEnds) {
  SceneObject* car = nullptr;
  SceneObject* other = nullptr;
  load([&](World& w) {
    car = &w.create("Car");
    car->add<BoxCollider>();
    car->add<PathMover>();
    car->add<AI>();
    other = &w.create("Wall");
    other->add<BoxCollider>();
  });
  auto* path = car->get<PathMover>();
  // The wall has no "Player" tag, so its contact must leave the mover running. It comes first,
  // while the path has not yet been paused by anything else.
  rt.beginCollision(*other, *car);
  rt.step();
  EXPECT_FALSE(path->paused());  // only the truck stops it
  rt.beginCollision(*truck, *car);
  rt.step();
  EXPECT_TRUE(path->paused());
  rt.runSeconds(3);
  EXPECT_TRUE(path->paused());  // stays stopped while touching
  rt.endCollision(*truck, *car);
  rt.step();
  rt.step(119);
  EXPECT_TRUE(path->paused());
  rt.step();
  EXPECT_FALSE(path->paused());
}

// The second contact does not cancel the wait that is already running: 60 steps, 1 step for the
// new contact and 59 more make the 120 steps of two seconds, and the car resumes with the truck
// still touching it.
TEST_F(TrafficTest, AIIsResumedByTheEarlierWaitEvenWhileTouchedAgain) {
  SceneObject* car = nullptr;
  load([&](World& w) {
    car = &w.create("Car");
    car->add<BoxCollider>();
    car->add<PathMover>();
    car->add<AI>();
  });
  auto* path = car->get<PathMover>();
  rt.beginCollision(*truck, *car);
  rt.step();
  rt.endCollision(*truck, *car);
  rt.step();  // the 2-second wait starts
  rt.step(60);
  rt.beginCollision(*truck, *car);
  rt.step();
  EXPECT_TRUE(path->paused());
  rt.step(59);
  EXPECT_FALSE(path->paused());  // the first wait ended although the truck touches it
}

// The car has a collider and AI but nothing to pause, so the contact has to end in a log line
// naming the car.
TEST_F(TrafficTest, AIWithoutAPathMoverIsReported) {
  load([&](World& w) {
    SceneObject& car = w.create("Car");
    car.add<BoxCollider>();
    car.add<AI>();
  });
  rt.beginCollision(*truck, *rt.world().findNamed("Car"));
  rt.step();
  EXPECT_TRUE(test::hasDiagnostic(rt.log(), "Car: AI: needs a PathMover on its object"));
}

// The contact step starts a one-second wait. The end of contact arrives in the first of the next
// 59 steps and does not call the failure off, which then comes on the 60th.
TEST_F(TrafficTest, CarAiFailsTheCityLevelOneSecondLaterEvenAfterTheTruckLeft) {
  SceneObject* car = nullptr;
  GameManager* city = nullptr;
  load([&](World& w) {
    city = &cityManager(w);
    car = &w.create("Taxi");
    car->add<BoxCollider>();
    car->add<CarAi>();
  });
  rt.beginCollision(*truck, *car);
  rt.step();
  rt.endCollision(*truck, *car);
  rt.step(59);
  EXPECT_FALSE(city->isFail);
  rt.step();
  EXPECT_TRUE(city->isFail);
  EXPECT_TRUE(failPanel->activeSelf());
}

TEST_F(TrafficTest, CarAiCallAfterTheLevelCompletedChangesNothing) {
  SceneObject* car = nullptr;
  GameManager* city = nullptr;
  load([&](World& w) {
    city = &cityManager(w);
    car = &w.create("Taxi");
    car->add<BoxCollider>();
    car->add<CarAi>();
  });
  rt.beginCollision(*truck, *car);
  rt.step();
  // Setting isComp while the delay is running makes the pending call a no-op. Two seconds are run
  // so that the one-second delay has certainly passed.
  city->isComp = true;  // the level moved on within the second
  rt.runSeconds(2);
  EXPECT_FALSE(city->isFail);
  EXPECT_FALSE(failPanel->activeSelf());
}

// The vehicle stands at x and z zero and only its height varies between loads. The walker gets his
// Car through the set-up callback, so the vehicle has to be created first.
class PassengerTest : public TrafficTest {
 protected:
  void loadPassenger(float carHeight) {
    load([&](World& w) {
      car = &w.create("Bus");
      car->setPosition({0, carHeight, 0});
      // The body starts kinematic and the door's animation starts disabled, so the tests can see
      // boarding change both.
      car->add<PhysicsBody>().setKinematic(true);
      w.create("Body", car);
      door = &w.create("Door", car);
      door->add<AnimParams>().setEnabled(false);
      point = &w.create("Stop");
      point->setTag("malepoint");
      point->add<BoxCollider>().isTrigger = true;
      walker = &w.create("Walker");
      walker->setPosition({3, 0.5f, 4});
      walker->add<AnimParams>();
      walker->add<BoxCollider>();
      walker->add<man>([this](man& m) { m.Car = car; });
    });
  }
  SceneObject *car = nullptr, *door = nullptr, *point = nullptr, *walker = nullptr;
};

// Boarding puts the walker at a world height of 20.25 and makes him a child of the vehicle. For a
// vehicle at 7.5 that is 12.75 above it, and for one at -3 it is 23.25, while his x and z stay
// where he stood.
TEST_F(PassengerTest, WalksOnTheFirstFrameAndBoardsAtTheFixedHeightWhateverTheVehiclesHeight) {
  for (float carHeight : {0.0f, 7.5f, -3.0f}) {
    SCOPED_TRACE(carHeight);
    loadPassenger(carHeight);
    auto* params = walker->get<AnimParams>();
    EXPECT_EQ(params->getInt("man"), 1);
    rt.beginTrigger(*walker, *point);
    rt.step();
    EXPECT_EQ(params->getInt("man"), 2);
    EXPECT_FALSE(walker->get<BoxCollider>()->enabled());
    EXPECT_EQ(walker->parent(), car);
    EXPECT_NEAR(walker->position().x, 3, 1e-5);
    EXPECT_NEAR(walker->position().y, 20.25, 1e-4);
    EXPECT_NEAR(walker->position().z, 4, 1e-5);
    EXPECT_TRUE(door->get<AnimParams>()->enabled());
    // The vehicle is released four seconds after the trigger: 239 steps leave it kinematic and the
    // 240th frees it.
    rt.step(239);
    EXPECT_TRUE(car->get<PhysicsBody>()->kinematic());
    rt.step();
    EXPECT_FALSE(car->get<PhysicsBody>()->kinematic());
    // He rides along, at the same height over the vehicle.
    car->setPosition(car->position() + Vec3{5, 1, 0});
    EXPECT_NEAR(walker->position().y, 21.25, 1e-4);
  }
}

// The puddle lacks the "malepoint" tag, so the walk value stays at 1. Then the right trigger is
// entered without a Car: five seconds, more than the four that boarding takes, must pass with the
// walker still without a parent.
TEST_F(PassengerTest, OtherTriggersAreIgnoredAndAMissingCarIsReported) {
  loadPassenger(0);
  SceneObject* other = nullptr;
  rt.world().build([&] { other = &rt.world().create("Puddle"); });
  rt.beginTrigger(*walker, *other);
  rt.step();
  EXPECT_EQ(walker->get<AnimParams>()->getInt("man"), 1);
  walker->get<man>()->Car = nullptr;
  rt.beginTrigger(*walker, *point);
  rt.runSeconds(5);
  EXPECT_EQ(walker->parent(), nullptr);
  EXPECT_TRUE(test::hasDiagnostic(rt.log(), "Walker: man.Car: is not set"));
}

// Both cones are inside when the first leaves. Its exit hides the view at the end of that step,
// and the stay of the second cone shows the view again on the next one. Once the second has left
// too, no stay is reported and the view remains hidden.
TEST_F(TrafficTest, MirrorShowsWhileAnObstacleIsInsideAndOneLeavingHidesItOnlyUntilTheNextStep) {
  SceneObject *mirror = nullptr, *view = nullptr, *coneA = nullptr, *coneB = nullptr, *cat = nullptr;
  load([&](World& w) {
    view = &w.create("MirrorView");
    view->setActive(false);
    mirror = &w.create("Mirror");
    mirror->add<BoxCollider>().isTrigger = true;
    mirror->add<AttachMirror>([&](AttachMirror& a) { a.M = view; });
    // Looping over the addresses of the two pointers fills both variables with the same set-up.
    // The cat created below has no tag, so it must not show the view.
    for (SceneObject** cone : {&coneA, &coneB}) {
      *cone = &w.create(cone == &coneA ? "ConeA" : "ConeB");
      (*cone)->setTag("obstacles");
      (*cone)->add<BoxCollider>();
    }
    cat = &w.create("Cat");
    cat->add<BoxCollider>();
  });
  rt.beginTrigger(*mirror, *cat);
  rt.step(2);
  EXPECT_FALSE(view->activeSelf());
  rt.beginTrigger(*mirror, *coneA);
  rt.step();
  EXPECT_TRUE(view->activeSelf());  // the entry's step reports its first stay too
  rt.step();
  EXPECT_TRUE(view->activeSelf());
  rt.beginTrigger(*mirror, *coneB);
  rt.step(2);
  rt.endTrigger(*mirror, *coneA);
  rt.step();
  EXPECT_FALSE(view->activeSelf());
  rt.step();
  EXPECT_TRUE(view->activeSelf());
  rt.endTrigger(*mirror, *coneB);
  rt.step(3);
  EXPECT_FALSE(view->activeSelf());
}

// The component is given ten frames on an object of its own, and an empty log is the evidence that
// it stays silent.
TEST_F(TrafficTest, CollideWitAiDoesNothing) {
  load([&](World& w) { w.create("Marker").add<Collide_Wit_Ai>(); });
  rt.step(10);
  EXPECT_TRUE(rt.log().lines().empty());
}

}  // namespace
}  // namespace hauler
