// A parking truck's obstacle hits (feedback, allowance, failure) and its
// finish sequence, against the parking run manager.

#include <gtest/gtest.h>

#include "engine/memory_store.h"
#include "menus/MainMenu.h"
#include "tests/missions/parking_scene.h"
#include "tests/support/test_runtime.h"

namespace hauler {
namespace {

using test::ParkingScene;

class TruckControllerTest : public ::testing::Test {
 protected:
  // These statics outlive a test, so they are reset to keep one test's choice out of the next.
  TruckControllerTest() : rt(test::gameOptions()) {
    MainMenu::levelNo = 0;
    MainMenu::Carnum = 0;
  }
  void start(const std::function<void(ParkingScene&)>& tweak = {}) {
    // Each load is its own scene, so a test may start several levels.
    test::loadBuilt(rt, "GamePlayParking" + std::to_string(loads++), [this, tweak](World& w) {
      // Clears the pointers into the scene of an earlier load before the builder fills in new
      // ones.
      s = ParkingScene{};
      test::buildParkingScene(w, s, 1, 1);
      // The tweak runs while the scene is being built, so its values are in place before the first
      // frame.
      if (tweak) tweak(s);
    });
    rt.step();
    truck = s.trucks[0];
    controller = truck->get<TruckController>();
  }
  // Ends the contact and steps again, so that a repeated call on the same obstacle counts as a new
  // hit.
  void hitObstacle(int index) {
    SceneObject& obstacle = *s.obstacles[static_cast<std::size_t>(index)];
    rt.beginCollision(*truck, obstacle);
    rt.step();
    rt.endCollision(*truck, obstacle);
    rt.step();
  }
  // The colour is read from the obstacle's first child, where the mesh renderer sits.
  [[nodiscard]] Color colourOf(int index) const {
    return s.obstacles[static_cast<std::size_t>(index)]->child(0)->get<MeshRenderer>()->material.color;
  }
  [[nodiscard]] std::vector<SceneObject*> sparks() {
    std::vector<SceneObject*> out;
    // Spawned effects are roots with the same name as their template, so the template is left out
    // by address.
    for (const auto& r : rt.world().roots())
      if (r->name() == "Spark" && r.get() != s.spark) out.push_back(r.get());
    return out;
  }

  Runtime rt;
  ParkingScene s;
  SceneObject* truck = nullptr;
  TruckController* controller = nullptr;
  int loads = 0;
};

TEST_F(TruckControllerTest, EachHitSoundsColoursOnlyTheStruckObstacleAndSpawnsTheEffectAboveIt) {
  start();
  hitObstacle(1);
  EXPECT_EQ(rt.audio().playCount("Hit"), 1);
  EXPECT_EQ(colourOf(1), (Color{1, 0, 0, 1}));
  EXPECT_EQ(colourOf(0), (Color{1, 1, 1, 1}));
  const auto effects = sparks();
  ASSERT_EQ(effects.size(), 1u);
  // The effect takes a fixed upright rotation, whatever the truck's own.
  EXPECT_EQ(effects[0]->position(), (Vec3{10, 1.5f, 5}));
  EXPECT_EQ(effects[0]->euler(), (Vec3{0, 0, 0}));
  // The allowance starts at 3 and counts down, so one hit leaves 2.
  EXPECT_EQ(controller->hit, 2);
}

TEST_F(TruckControllerTest, TheThirdHitFailsTheLevelAndLaterHitsOnlyGiveFeedback) {
  start();
  hitObstacle(0);
  // Hits are counted per contact, not per obstacle: 3 goes to 2, then 1, and the level is still
  // open.
  hitObstacle(0);  // the same obstacle again, in a separate contact
  EXPECT_FALSE(s.manager->isFail);
  hitObstacle(1);
  EXPECT_TRUE(s.manager->isFail);
  EXPECT_TRUE(s.fail->activeSelf());
  // The panel is hidden by hand so that a second failure would be seen showing it again.
  s.fail->setActive(false);
  hitObstacle(1);
  EXPECT_FALSE(s.fail->activeSelf());  // no second failure
  // The fourth hit takes the count from 0 to -1. Failure belongs to the step that lands on 0,
  // while sound and effect follow all four hits.
  EXPECT_EQ(controller->hit, -1);
  EXPECT_EQ(rt.audio().playCount("Hit"), 4);
  EXPECT_EQ(sparks().size(), 4u);
}

TEST_F(TruckControllerTest, AnAllowanceOfZeroOrBelowNeverFails) {
  for (int allowance : {0, -2}) {
    SCOPED_TRACE(allowance);
    // Four hits take 0 down to -4 and -2 down to -6. The count moves away from 0 and never lands
    // on it, so no failure is raised.
    start([allowance](ParkingScene& p) { p.trucks[0]->get<TruckController>()->hit = allowance; });
    for (int i = 0; i < 4; ++i) hitObstacle(i % 2);
    EXPECT_FALSE(s.manager->isFail);
    EXPECT_EQ(controller->hit, allowance - 4);
  }
}

TEST_F(TruckControllerTest, OtherCollisionsAndTriggersAreIgnored) {
  start();
  SceneObject* wall = nullptr;
  rt.world().build([&] { wall = &rt.world().create("Wall"); });
  wall->add<BoxCollider>();
  rt.beginCollision(*truck, *wall);
  rt.beginTrigger(*truck, *wall);
  // 400 frames outlast the whole finish sequence of about 316, so a wrongly started one would have
  // completed by now.
  rt.step(400);
  EXPECT_EQ(controller->hit, 3);
  EXPECT_EQ(rt.audio().journal().size(), 1u);  // only the level's cue
  EXPECT_FALSE(s.manager->isComp);
}

TEST_F(TruckControllerTest, FinishFreezesTheTruckAfterAQuarterSecondAndCompletesFiveSecondsLater) {
  start();
  auto* body = truck->get<PhysicsBody>();
  rt.beginTrigger(*truck, *s.finish);
  rt.step();  // the contact arrives and the sequence starts
  EXPECT_EQ(controller->temp.get(), s.finish);
  // A quarter second is 15 frames at 60 per second: after 14 the truck can still move, and the
  // next one freezes it.
  rt.step(14);
  EXPECT_FALSE(body->kinematic());
  rt.step();
  EXPECT_TRUE(body->kinematic());
  EXPECT_TRUE(s.finish->child(1)->activeSelf());
  EXPECT_TRUE(s.finish->child(2)->activeSelf());
  EXPECT_TRUE(s.finCam->activeSelf());
  EXPECT_FALSE(s.driveCam->activeSelf());
  // Five seconds are 300 frames counted from the freeze, so completion must be absent after 299
  // and present after one more.
  rt.step(299);
  EXPECT_FALSE(s.manager->isComp);
  rt.step();
  EXPECT_TRUE(s.manager->isComp);
  EXPECT_TRUE(s.complete->activeSelf());
  EXPECT_EQ(rt.settings().get("Cash"), 750);
}

TEST_F(TruckControllerTest, AFinishAfterFailureRunsTheWholeSequenceButPaysNothing) {
  start();
  for (int i = 0; i < 3; ++i) hitObstacle(i % 2);
  ASSERT_TRUE(s.manager->isFail);
  rt.beginTrigger(*truck, *s.finish);
  // Six seconds cover the 0.25 s and 5 s waits, so a completion would have shown by now.
  rt.runSeconds(6);
  EXPECT_TRUE(truck->get<PhysicsBody>()->kinematic());
  EXPECT_TRUE(s.finCam->activeSelf());
  EXPECT_FALSE(s.manager->isComp);
  EXPECT_FALSE(s.complete->activeSelf());
  EXPECT_EQ(rt.settings().get("Cash"), 0);
}

TEST_F(TruckControllerTest, EnteringTheFinishTwicePaysOnce) {
  start();
  rt.beginTrigger(*truck, *s.finish);
  rt.step();
  rt.endTrigger(*truck, *s.finish);
  // 30 frames are past the freeze at 15 but well inside the five-second wait, so the second entry
  // comes while the first sequence is still running.
  rt.step(30);
  rt.beginTrigger(*truck, *s.finish);
  // Long enough for a sequence started by the second entry to end as well, which would show up as
  // a second payment.
  rt.runSeconds(7);
  EXPECT_TRUE(s.manager->isComp);
  EXPECT_EQ(rt.settings().get("Cash"), 750);
}

TEST_F(TruckControllerTest, BrokenObstaclesAndFinishAreasAreReportedAndTheirStepSkipped) {
  start();
  SceneObject *bare = nullptr, *shortFinish = nullptr;
  rt.world().build([&] {
    bare = &rt.world().create("Bare");
    bare->setTag("obstacles");
    shortFinish = &rt.world().create("ShortFinish");
    shortFinish->setTag("Finish");
    // One child where the sequence expects three.
    rt.world().create("Only", shortFinish);
  });
  rt.beginCollision(*truck, *bare);
  rt.step();
  EXPECT_TRUE(test::hasDiagnostic(rt.log(), "TruckController: obstacle 'Bare' has no first child"));
  EXPECT_EQ(controller->hit, 2);  // the hit still counts
  EXPECT_EQ(sparks().size(), 1u);
  rt.beginTrigger(*truck, *shortFinish);
  rt.runSeconds(6);
  EXPECT_TRUE(test::hasDiagnostic(rt.log(), "TruckController.temp: finish area 'ShortFinish' needs three children"));
  // The incomplete finish area costs just its own step: the camera still switches and the level
  // still completes.
  EXPECT_TRUE(s.finCam->activeSelf());
  EXPECT_TRUE(s.manager->isComp);
}

TEST_F(TruckControllerTest, WithoutALiveRunManagerTheOutcomeIsReported) {
  start();
  rt.world().destroy(s.manager->object());
  // Lets the destruction take effect before the hits begin.
  rt.step();
  // The third hit brings the allowance to 0, the point where the run manager is needed.
  for (int i = 0; i < 3; ++i) hitObstacle(0);
  EXPECT_TRUE(test::hasDiagnostic(rt.log(), "TruckController.GameManagerParking.instance: is not set"));
}

}  // namespace
}  // namespace hauler
