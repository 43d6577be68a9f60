// The truck meeting tagged volumes and objects: route markers, gates, turn
// announcements, and the timed scenes that end or interrupt a level.

#include <gtest/gtest.h>

#include "tests/missions/level_scene.h"

namespace hauler {
namespace {

using test::LevelTest;

// Plays the truck's meetings with the world: a test builds a level, runs a frame, makes a volume
// or object by its tag, and lets the truck enter or strike it. Entering can act at once, as with
// markers, gates and voices, or start a timed scene that freezes the truck, stops the countdown
// and ends by completing the level or handing the truck back. Time is counted in frames, 60 to the
// second, so the waits can be checked exactly. Where a level must be running, "Ok" is pressed
// before the truck meets anything, because that starts the countdown.
bool active(const SceneObject* o) { return o->activeSelf(); }

// Returns the index of the marker showing in the level's group, or -1 when none is. The check
// inside the loop fails the calling test if a second marker is on, so a returned index also stands
// for "only this one".
int visibleMarker(const LevelTest& t, int level) {
  int visible = -1;
  const SceneObject* group = t.scene.markerGroups[static_cast<std::size_t>(level)];
  for (int i = 0; i < group->childCount(); ++i)
    if (group->child(i)->activeSelf()) {
      EXPECT_EQ(visible, -1) << "two markers visible";
      visible = i;
    }
  return visible;
}

// Three entries into the same checkpoint give markers 1, 2 and 2: the group's last marker stays on
// and the index does not run past it.
TEST(TruckMission, CheckpointsAdvanceTheRouteOneMarkerAtATime) {
  LevelTest t(Environment::City, 2);
  t.rt.step();
  t.press("Ok");
  EXPECT_EQ(visibleMarker(t, 2), 0);
  EXPECT_TRUE(active(t.scene.markerGroups[3]->child(1)));  // other levels keep their state
  SceneObject& checkpoint = t.volume("CheckPoint");
  for (int expected : {1, 2, 2}) {
    t.enter(checkpoint);
    // Leaving between entries makes the next one a new entry rather than a continued contact.
    t.leave(checkpoint);
    EXPECT_EQ(visibleMarker(t, 2), expected);
  }
  EXPECT_EQ(MyPathManager::_instance->Target.get(), t.scene.markerGroups[2]->child(2));
}

// Both levels look at the same keeper, number 2, who salutes at level 2 and stays still at level
// 5. The leaves follow the truck in and out, but the salute is not taken back when it leaves.
TEST(TruckMission, GateOpensOnEntryClosesOnExitAndItsKeeperSalutes) {
  for (int level : {2, 5}) {  // level 5 has no gate keeper
    LevelTest t(Environment::Offroad, level);
    t.rt.step();
    SceneObject& gate = t.volume("OpenGate");
    AnimParams* leaves[2] = {};
    t.rt.world().build([&] {
      // The loop variable is a reference to a pointer, so each new leaf's parameters are stored in
      // the array. The leaves are children of the gate, which is where the mission looks for them.
      for (auto*& leaf : leaves) leaf = &t.rt.world().create("Leaf", &gate).add<AnimParams>();
    });
    t.enter(gate);
    EXPECT_TRUE(leaves[0]->getBool("B"));
    EXPECT_TRUE(leaves[1]->getBool("B"));
    const AnimParams* keeper = t.mission().GateKeeper[2]->get<AnimParams>();
    EXPECT_EQ(keeper->getBool("Slute"), level == 2);
    t.leave(gate);
    EXPECT_FALSE(leaves[0]->getBool("B"));
    EXPECT_FALSE(leaves[1]->getBool("B"));
    EXPECT_EQ(keeper->getBool("Slute"), level == 2);
    EXPECT_EQ(t.diagnostics(), 0);
  }
}

// The volume is switched off by its own entry, so the voice cannot repeat while the truck is still
// standing where it was.
TEST(TruckMission, TurnAnnouncementsPlayOnceAndDisappear) {
  struct Case {
    const char* tag;
    const char* clip;
  } cases[] = {{"Left", "Voice0"}, {"Right", "Voice1"}, {"ContinueStraight", "Voice2"}};
  for (const Case& c : cases) {
    LevelTest t(Environment::City, 2);
    t.rt.step();
    SceneObject& v = t.volume(c.tag);
    t.enter(v);
    EXPECT_EQ(t.rt.audio().playCount(c.clip), 1) << c.tag;
    EXPECT_FALSE(v.activeSelf());
    t.rt.step(5);
    EXPECT_EQ(t.rt.audio().playCount(c.clip), 1) << c.tag;
  }
}

TEST(TruckMission, OffroadStraightAnnouncementShowsOnePesModeObjectForASecond) {
  LevelTest t(Environment::Offroad, 2);
  t.rt.step();
  t.enter(t.volume("ContinueStraight"));
  // Objects are counted rather than checked by index, so the test holds whichever one is chosen.
  // It stays for 59 frames and goes on the 60th.
  auto shown = [&] { return std::count_if(t.scene.pesMode.begin(), t.scene.pesMode.end(), active); };
  EXPECT_EQ(shown(), 1);
  t.rt.step(59);
  EXPECT_EQ(shown(), 1);
  t.rt.step();
  EXPECT_EQ(shown(), 0);
}

// Frames from the truck entering the volume until the level completes.
int framesToComplete(LevelTest& t, const std::string& tag) {
  // The countdown has to be running before the scene starts, otherwise a later check that the
  // scene stopped it would prove nothing.
  t.press("Ok");
  // Every call makes a volume of its own, and counting starts only after the entry, so the result
  // is the length of the scene alone.
  t.enter(t.volume(tag));
  return t.framesUntil([&] { return t.manager().isComp; });
}

// The scenes last 480, 660 and 1350 frames, which is 8, 11 and 22.5 seconds. Completing pays 750
// on top of the 10 in the store. Rows with the same tag but another level or environment show that
// the length depends on the tag.
TEST(TruckMission, FinishingScenesCompleteAfterTheirExactDurationAndPayOnce) {
  struct Case {
    Environment env;
    int level;
    const char* tag;
    int frames;
  } cases[] = {
      {Environment::City, 2, "Finish", 8 * 60},       {Environment::Offroad, 2, "Finish", 8 * 60},
      {Environment::City, 41, "F1", 8 * 60},          {Environment::City, 44, "Finish2", 11 * 60},
      {Environment::Offroad, 52, "Finish2", 11 * 60}, {Environment::City, 43, "Finish3", 1350},
      {Environment::Offroad, 57, "Finish3", 1350},    {Environment::City, 30, "Finish3", 1350},
  };
  for (const Case& c : cases) {
    LevelTest t(c.env, c.level);
    t.rt.step();
    t.store().set("Cash", 10);
    EXPECT_EQ(framesToComplete(t, c.tag), c.frames) << c.tag << " " << c.level;
    EXPECT_EQ(t.store().get("Cash"), 760);
    EXPECT_TRUE(t.scene.complete->activeSelf());
    EXPECT_TRUE(t.truck().get<PhysicsBody>()->kinematic());
    EXPECT_FALSE(t.scene.driveCanvas->activeSelf());
    EXPECT_FALSE(t.manager().startTimer());
    // The refuelling scene hands the truck to its scripted mover on every level.
    if (std::string(c.tag) == "Finish3") {
      EXPECT_FALSE(t.truck().get<VehicleDriveController>()->enabled()) << c.level;
      EXPECT_TRUE(t.truck().get<TruckMov>()->enabled()) << c.level;
    }
    if (std::string(c.tag) == "Finish") {
      // This is a new volume, so the first one being used up cannot explain the result. Ten more
      // seconds outlast a whole second scene, and the cash must still be 760.
      t.enter(t.volume("Finish"));  // a second finish pays nothing more
      t.rt.step(600);
      EXPECT_EQ(t.store().get("Cash"), 760);
    }
    EXPECT_EQ(t.diagnostics(), 0) << c.tag << " " << c.level;
  }
}

// The moments (in seconds from the trigger) at which each step of a scene
// shows: the waits between the steps, not only their total.
TEST(TruckMission, SceneStepsComeAtTheirOwnMoments) {
  struct Case {
    int level;
    const char* tag;
    double coverOn, coverOff;  // the screen covered from coverOn until coverOff
    double viewOn, viewOff;    // the level camera (pump delivery: the pump) shown; viewOff 0: to the end
    double end;                // completed, or (pump stop) driving again
  } cases[] = {
      {41, "F1", 1, 5, 3, 0, 8},
      {44, "Finish2", 1, 5, 3, 0, 11},
      {46, "Fin", 1, 5, 3, 7, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tag);
    LevelTest t(Environment::City, c.level);
    t.rt.step();
    t.press("Ok");
    t.rt.step(60);
    // The pump delivery shows a pump instead of a level camera, and level 44 belongs to pump 1.
    // The other two scenes use the camera with the level's own number.
    const bool pump = std::string(c.tag) == "Finish2";
    SceneObject* view = pump ? t.scene.pumps[1] : t.scene.cams[static_cast<std::size_t>(c.level)];
    t.enter(t.volume(c.tag));
    // Sampled a quarter second after each half second, away from the step frames.
    for (double at = 0.25; at < c.end + 1; at += 0.5) {
      SCOPED_TRACE(at);
      // The first step is 15 frames and the later ones 30, so samples fall at 0.25, 0.75, 1.25 and
      // so on. For a cover from 1 to 5 seconds, 0.75 finds it off, 1.25 and 4.75 find it on, and
      // 5.25 finds it off again.
      t.rt.step(at == 0.25 ? 15 : 30);
      EXPECT_EQ(active(t.scene.cover), at > c.coverOn && at < c.coverOff);
      EXPECT_EQ(active(view), at > c.viewOn && (c.viewOff == 0 || at < c.viewOff));
      // The pump stop does not complete the level, so its end is seen by the countdown running
      // again. The loop goes a second past the end, which gives two samples after it.
      const bool ended = pump || std::string(c.tag) == "F1" ? t.manager().isComp : t.manager().startTimer();
      EXPECT_EQ(ended, at > c.end);
    }
  }
}

// Freezing the truck, stopping the countdown and pausing traffic happen on entry, before another
// frame runs. The cover alone waits, and comes on the 60th frame.
TEST(TruckMission, OpeningStepsFreezeTheTruckStopTrafficAndCoverTheScreen) {
  LevelTest t(Environment::City, 2);
  t.rt.step();
  t.press("Ok");
  t.rt.step(30);
  const std::string label = t.scene.timer->text;
  t.enter(t.volume("Finish"));
  EXPECT_FALSE(t.manager().startTimer());
  EXPECT_TRUE(t.truck().get<PhysicsBody>()->kinematic());
  for (SceneObject* car : t.scene.traffic) EXPECT_TRUE(car->get<PathMover>()->paused());
  EXPECT_FALSE(t.scene.cover->activeSelf());
  t.rt.step(59);
  EXPECT_FALSE(t.scene.cover->activeSelf());
  t.rt.step();
  EXPECT_TRUE(t.scene.cover->activeSelf());
  // Only the first three characters, the minutes, are compared. After half a second of a 2:30
  // countdown they read "0 2".
  EXPECT_EQ(t.scene.timer->text.substr(0, 3), label.substr(0, 3));  // the label keeps its value
}

TEST(TruckMission, FinishShowsTheLevelCameraAndFiguresWhoTalk) {
  LevelTest t(Environment::City, 2);
  t.rt.step();
  t.enter(t.volume("Finish"));
  // At 3 seconds the figures are already in place behind the cover, but the level camera is not on
  // yet. It takes over at 5 seconds, when the cover lifts, whereas the "F1" scene switches its
  // camera at 3.
  t.rt.step(180);
  EXPECT_TRUE(active(t.scene.drivers[2]));
  EXPECT_TRUE(active(t.scene.workers[2]));
  EXPECT_FALSE(active(t.scene.cams[2]));
  t.rt.step(120);
  EXPECT_FALSE(t.scene.cover->activeSelf());
  EXPECT_TRUE(active(t.scene.cams[2]));
  EXPECT_FALSE(active(t.scene.driveCam));
  EXPECT_TRUE(t.scene.drivers[2]->get<AnimParams>()->getBool("Talk"));
  EXPECT_TRUE(t.scene.workers[2]->get<AnimParams>()->getBool("Talk"));
}

TEST(TruckMission, FuellingParksTheTruckAtTheFuelPointAndTheVolumeActsOnce) {
  LevelTest t(Environment::City, 41);
  t.rt.step();
  // The trailer is turned away from zero first, so that the zero angles found later must come from
  // the scene straightening it as the truck is parked.
  t.mission().Trailer[1]->setLocalEuler({5, 6, 7});
  SceneObject& v = t.volume("F1");
  t.enter(v);
  EXPECT_FALSE(v.activeSelf());
  t.rt.step(180);
  EXPECT_EQ(t.truck().localPosition(), (Vec3{50, 0, 60}));
  EXPECT_NEAR(t.truck().localEuler().y, 90, 1e-4);
  EXPECT_EQ(t.mission().Trailer[1]->localEuler(), (Vec3{0, 0, 0}));
  EXPECT_TRUE(active(t.scene.cams[41]));
}

// Pump numbers depend on both values: level 42 has pump 0 in the city and none offroad, where
// level 44 has it. With no pump to show, the driving camera still goes off and the level camera
// stays off, and the scene goes on.
TEST(TruckMission, PetrolPumpShowsThePumpOfItsLevelOnly) {
  struct Case {
    Environment env;
    int level;
    int pump;  // -1: none
  } cases[] = {{Environment::City, 42, 0},
               {Environment::City, 58, 5},
               {Environment::Offroad, 44, 0},
               {Environment::Offroad, 42, -1},
               {Environment::City, 45, -1}};
  for (const Case& c : cases) {
    LevelTest t(c.env, c.level);
    t.rt.step();
    t.enter(t.volume("Finish2"));
    t.rt.step(180);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(active(t.scene.pumps[static_cast<std::size_t>(i)]), i == c.pump) << c.level;
    EXPECT_FALSE(active(t.scene.driveCam));
    EXPECT_FALSE(active(t.scene.cams[static_cast<std::size_t>(c.level)]));
  }
}

TEST(TruckMission, PetrolPump2HandsTheTruckBackAfterEightSecondsAndTheCountdownGoesOn) {
  LevelTest t(Environment::City, 46);
  t.rt.step();
  t.press("Ok");
  t.rt.step(60);
  SceneObject& fin = t.volume("Fin");
  t.enter(fin);
  // The entry has already stopped the countdown, so this is the value it must continue from. One
  // second after the truck is handed back, it should have lost one second, not the eight the scene
  // took.
  const float left = t.manager().m_leftTime;
  EXPECT_EQ(visibleMarker(t, 46), 1);
  const int frames = t.framesUntil([&] { return t.manager().startTimer(); });
  EXPECT_EQ(frames, 8 * 60);
  EXPECT_FALSE(t.truck().get<PhysicsBody>()->kinematic());
  EXPECT_TRUE(active(t.scene.driveCanvas));
  EXPECT_TRUE(active(t.scene.driveCam));
  EXPECT_FALSE(active(t.scene.cams[46]));
  // The volume stays on, unlike "F1", which is what allows the second stop below. That stop moves
  // the route on from marker 1 to 2 and halts the countdown again.
  EXPECT_TRUE(fin.activeSelf());
  t.rt.step(60);
  EXPECT_NEAR(t.manager().m_leftTime, left - 1, 0.02);
  // Handing the truck back does not restart the traffic: the cars are still paused a second later.
  for (SceneObject* car : t.scene.traffic) EXPECT_TRUE(car->get<PathMover>()->paused());
  t.leave(fin);
  t.enter(fin);  // a second entry is a second pump stop
  EXPECT_EQ(visibleMarker(t, 46), 2);
  EXPECT_FALSE(t.manager().startTimer());
}

TEST(TruckMission, RefuellingShowsItsPropsAndDrivesTheTruckOnItsOwn) {
  LevelTest t(Environment::City, 55);
  t.rt.step();
  t.enter(t.volume("Finish3"));
  const auto& props = t.scene.refuelProps[3];
  // The waits add up, so the argument is the time since the previous call and not since the entry.
  // The comments beside the calls give the running total.
  auto at = [&](double seconds) { t.rt.step(static_cast<int>(seconds * 60)); };
  at(3);  // 3 s in
  EXPECT_TRUE(active(props[0]));
  EXPECT_FALSE(active(props[1]));
  at(3);  // 6 s
  EXPECT_TRUE(active(props[1]));
  at(6);  // 12 s
  EXPECT_FALSE(active(props[1]));
  at(3);  // 15 s
  EXPECT_FALSE(active(props[0]));
  EXPECT_FALSE(t.truck().get<VehicleDriveController>()->enabled());
  EXPECT_TRUE(t.truck().get<TruckMov>()->enabled());
  EXPECT_FALSE(t.truck().get<TruckMov>()->moving(3));
  at(2.5);  // 17.5 s
  // The truck may be on its way or already there, so either is accepted and the test does not
  // depend on how fast it is moved. Two and a half seconds earlier it had not set off.
  EXPECT_TRUE(t.truck().get<TruckMov>()->moving(3) || t.truck().position() == t.scene.mover->position());
  at(1.5);  // 19 s
  EXPECT_TRUE(active(props[2]));
  EXPECT_FALSE(active(props[3]));
  // At 19.5 seconds the remaining props appear together, and the level is still open. The last 3
  // seconds bring the total to 22.5, the same 1350 frames as in the duration test.
  at(0.5);
  for (int i = 3; i < 8; ++i) EXPECT_TRUE(active(props[static_cast<std::size_t>(i)]));
  EXPECT_FALSE(t.manager().isComp);
  at(3);
  EXPECT_TRUE(t.manager().isComp);
  EXPECT_LT(distance(t.truck().position(), t.scene.mover->position()), 1.001f);
}

// Four kinds of strike land in one frame. The "Death" object goes by the next frame, while "Die"
// and "Pi1" first lose their collider and are removed about half a second later. None of them
// freezes the truck or stops the countdown.
TEST(TruckMission, CityStrikesRemoveFiguresAndTheLevelGoesOn) {
  LevelTest t(Environment::City, 2);
  t.rt.step();
  t.press("Ok");
  SceneObject *death = nullptr, *die = nullptr, *walker = nullptr, *damage = nullptr;
  t.rt.world().build([&] {
    World& w = t.rt.world();
    death = &w.create("Cow");
    death->setTag("Death");
    die = &w.create("Deer");
    die->setTag("Die");
    die->add<BoxCollider>();
    die->add<AnimParams>();
    walker = &w.create("Walker");
    walker->setTag("Pi1");
    walker->add<CapsuleCollider>();
    walker->add<AnimParams>();
    walker->add<PathMover>();
    damage = &w.create("Rock");
    damage->setTag("Damage");
  });
  // The references turn false once their object is destroyed, which a raw pointer cannot show. The
  // raw pointers are therefore read only while the object still exists.
  Ref<SceneObject> deathRef = death, dieRef = die, walkerRef = walker;
  for (SceneObject* o : {death, die, walker, damage}) t.rt.beginCollision(t.truck(), *o);
  t.rt.step();
  EXPECT_FALSE(deathRef);
  EXPECT_FALSE(die->get<BoxCollider>()->enabled());
  EXPECT_TRUE(die->get<AnimParams>()->getBool("Die"));
  EXPECT_FALSE(walker->get<CapsuleCollider>()->enabled());
  EXPECT_TRUE(walker->get<PathMover>()->paused());
  t.rt.step(30);
  EXPECT_FALSE(dieRef);
  EXPECT_FALSE(walkerRef);
  EXPECT_FALSE(t.truck().get<PhysicsBody>()->kinematic());
  EXPECT_TRUE(t.manager().startTimer());
  // Five more seconds would reveal a delayed fail like the offroad one, which comes after two. The
  // countdown of 150 seconds is far from running out by then.
  t.rt.step(300);
  EXPECT_FALSE(t.manager().isFail);
}

// A second strike half a second after the first must neither restart the wait nor add another
// fail. Its own effect still happens: the walker stops.
TEST(TruckMission, OffroadStrikeFreezesTheTruckAndFailsOnceTwoSecondsLater) {
  LevelTest t(Environment::Offroad, 2);
  t.rt.step();
  t.press("Ok");
  SceneObject *a = nullptr, *b = nullptr;
  t.rt.world().build([&] {
    a = &t.rt.world().create("Deer");
    a->setTag("D1");
    a->add<AnimParams>();
    b = &t.rt.world().create("Walker");
    b->setTag("Pi1");
    b->add<AnimParams>();
    b->add<PathMover>();
  });
  t.rt.beginCollision(t.truck(), *a);
  t.rt.step();
  EXPECT_TRUE(t.truck().get<PhysicsBody>()->kinematic());
  EXPECT_TRUE(a->get<AnimParams>()->getBool("Die"));
  t.rt.step(30);
  t.rt.beginCollision(t.truck(), *b);
  t.rt.step();
  EXPECT_TRUE(b->get<PathMover>()->paused());
  // The 31 are the frames already run since the one that handled the first strike: 30, then one
  // for the second strike. That leaves 89 to go, whereas a wait restarted by the second strike
  // would run for longer.
  const int frames = t.framesUntil([&] { return t.manager().isFail; }) + 31;
  EXPECT_EQ(frames, 120);
  EXPECT_TRUE(t.scene.fail->activeSelf());
  // Hiding the panel makes a repeat visible. A fail counted from the second strike would come
  // about half a second after the first, well within these 60 frames.
  t.scene.fail->setActive(false);
  t.rt.step(60);
  EXPECT_FALSE(t.scene.fail->activeSelf());
}

// Level 2 needs element 2 of both lists, and each now holds only one. The missing keeper does not
// keep the gate from looking for its leaves, so both faults are reported from a single entry.
TEST(TruckMission, AuthoredFaultsInASceneAreReportedAndSkipped) {
  LevelTest t(Environment::City, 2);
  t.rt.step();
  t.mission().GateKeeper.resize(1);
  t.manager().Cams.resize(1);
  SceneObject& gate = t.volume("OpenGate");  // no leaves
  t.enter(gate);
  EXPECT_TRUE(t.logged("GateKeeper: has no element 2 (it holds 1)"));
  EXPECT_TRUE(t.logged("has no animated leaf at child 0"));
  // A missing camera costs the scene only that step: it still completes after the usual 480
  // frames.
  EXPECT_EQ(framesToComplete(t, "Finish"), 8 * 60);
  EXPECT_TRUE(t.logged("Cams: has no element 2 (it holds 1)"));
}

}  // namespace
}  // namespace hauler
