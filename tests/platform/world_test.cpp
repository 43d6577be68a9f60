// The engine contract: lifecycle order, sequences, delayed calls, refs,
// destroy, spawn, scene loads and contact delivery.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/runtime.h"
#include "platform/engine_components.h"
#include "platform/path_mover.h"
#include "platform/physics.h"
#include "platform/ui.h"
#include "tests/support/recorder.h"

namespace hauler {
namespace {

using test::Recorder;
using ::testing::ElementsAre;

// A component whose sequences the tests start and watch.
class Sequencer : public ScriptComponent {
 public:
  // The three counters mark how far the sequence got: started before the first wait, reached after
  // the timed one, finished a frame later. A sequence that is ended early leaves the later
  // counters behind. The flag picks the clock that the timed wait follows.
  TimedSequence Steps(double seconds, bool real) {
    ++started;
    if (real)
      co_await waitRealSeconds(seconds);
    else
      co_await waitSeconds(seconds);
    ++reached;
    co_await nextFrame();
    ++finished;
  }
  // Waits a frame first, so that the deactivation comes from a resumed step and not from inside
  // startSequence.
  TimedSequence DeactivateSelf() {
    co_await nextFrame();
    object().setActive(false);
    ++reached;  // the step runs to its next wait
    co_await nextFrame();
    ++finished;
  }
  int started = 0, reached = 0, finished = 0;
};

// Holds references to other parts of its scene; moves its target when it
// is disabled, if told to.
class Holder : public ScriptComponent {
 public:
  // The names given here are the ones scene text uses under "fields". moveTargetOnDisable is not
  // declared, so a test sets it from code.
  static void describe(TypeBuilder<Holder>& t) { t.field("target", &Holder::target).field("mover", &Holder::mover); }
  void onDisabled() override {
    // The target may have been destroyed earlier in the same teardown, in which case the reference
    // reads empty and must not be followed.
    if (moveTargetOnDisable && target) target->setLocalPosition({9, 9, 9});
  }
  Ref<SceneObject> target;
  Ref<PathMover> mover;
  bool moveTargetOnDisable = false;
};

// The registered names matter beyond this function: scene text names them as "type", a button's
// binding names "Recorder", and the log message for an unknown method quotes it.
void registerTestComponents(ComponentRegistry& r) {
  registerEngineComponents(r);
  r.add<Recorder>("Recorder");
  r.add<Sequencer>("Sequencer");
  r.add<Holder>("Holder");
}

// Gives every test its own runtime and journal. Members are built in declaration order and torn
// down in reverse, so world, a reference into rt, has to stay below it.
class WorldTest : public ::testing::Test {
 protected:
  WorldTest() : rt(options()) {}  // NOLINT
  // Static because the constructor calls it before any member exists.
  static RuntimeOptions options() {
    RuntimeOptions o;
    o.registerComponents = registerTestComponents;
    return o;
  }
  // Label and journal are set in the callback handed to add, so they are in place when the
  // creation line is written. The frames flag governs just the per-frame lines; "first" is
  // recorded without it.
  Recorder& recorder(SceneObject& o, const std::string& label, bool frames = false) {
    return o.add<Recorder>([&](Recorder& r) {
      r.label = label;
      r.journal = &journal;
      r.recordFrames = frames;
    });
  }
  // Loads at once, with no step needed, unlike world.loadScene, whose request is carried out
  // during a later step. A failed ASSERT here returns from this helper alone, and the calling test
  // runs on.
  void load(const std::string& name, const std::function<void(World&)>& fn) {
    rt.scenes().addBuilder(name, fn);
    ASSERT_TRUE(rt.load(name));
  }

  std::vector<std::string> journal;  // outlives the runtime: recorders write to it while torn down
  Runtime rt;
  World& world = rt.world();
};

TEST_F(WorldTest, SceneLoadRunsCreationAndEnableObjectByObjectThenFirstFramesThenFrames) {
  load("S", [&](World& w) {
    SceneObject& a = w.create("A");
    recorder(a, "a", true);
    SceneObject& b = w.create("B", &a);
    recorder(b, "b", true);
    SceneObject& hidden = w.create("Hidden");
    hidden.setActive(false);
    recorder(hidden, "h", true);
  });
  // The child B follows its parent, and each object is enabled before the next is created. Hidden
  // has a recorder too, yet writes nothing here or in the step below.
  EXPECT_THAT(journal, ElementsAre("a:created", "a:enabled", "b:created", "b:enabled"));
  journal.clear();
  rt.step();
  EXPECT_THAT(journal, ElementsAre("a:first", "b:first", "a:frame", "b:frame"));
}

TEST_F(WorldTest, CreationWaitsForTheFirstActivationAndFirstFrameForTheNextFrame) {
  SceneObject* hidden = nullptr;
  load("S", [&](World& w) {
    hidden = &w.create("Hidden");
    hidden->setActive(false);
    recorder(*hidden, "h", true);
  });
  rt.step(3);
  EXPECT_TRUE(journal.empty());
  hidden->setActive(true);
  // Checked without a step in between: activation delivers both calls before setActive returns,
  // while the first frame is left to the next step.
  EXPECT_THAT(journal, ElementsAre("h:created", "h:enabled"));
  rt.step();
  EXPECT_THAT(journal, ElementsAre("h:created", "h:enabled", "h:first", "h:frame"));
  journal.clear();
  hidden->setActive(false);
  hidden->setActive(true);
  rt.step();
  EXPECT_THAT(journal, ElementsAre("h:disabled", "h:enabled", "h:frame"));  // created and first frame only once
}

TEST_F(WorldTest, DisabledComponentGetsNoFramesAndItsFirstFrameWhenEnabled) {
  Recorder* r = nullptr;
  load("S", [&](World& w) {
    r = &recorder(w.create("A"), "a", true);
    r->setEnabled(false);
  });
  rt.step(2);
  // Contrast with an inactive object, which is not even created: on an active object a disabled
  // component gets its creation call, and just the enable and the frames are held back.
  EXPECT_THAT(journal, ElementsAre("a:created"));
  r->setEnabled(true);
  rt.step();
  EXPECT_THAT(journal, ElementsAre("a:created", "a:enabled", "a:first", "a:frame"));
}

TEST_F(WorldTest, ScaledWaitsStallAtTimeScaleZeroWhileRealWaitsRun) {
  Sequencer* scaled = nullptr;
  Sequencer* real = nullptr;
  load("S", [&](World& w) {
    scaled = &w.create("Scaled").add<Sequencer>();
    real = &w.create("Real").add<Sequencer>();
  });
  rt.step();
  scaled->startSequence(scaled->Steps(0.5, false));
  real->startSequence(real->Steps(0.5, true));
  EXPECT_EQ(scaled->started, 1);  // ran at once up to its first wait
  // Both waits are 0.5 s, or 30 frames at 60 a second. At scale zero 30 steps use up the real wait
  // entirely and none of the scaled one, so the scaled wait still needs its full 30 frames
  // afterwards.
  world.clock().setTimeScale(0);
  rt.step(30);
  EXPECT_EQ(scaled->reached, 0);
  EXPECT_EQ(real->reached, 1);
  world.clock().setTimeScale(1);
  rt.step(29);
  EXPECT_EQ(scaled->reached, 0);
  rt.step();
  EXPECT_EQ(scaled->reached, 1);  // exactly 30 frames of scaled time
  EXPECT_EQ(scaled->finished, 0);
  rt.step();
  EXPECT_EQ(scaled->finished, 1);
  EXPECT_EQ(world.runningSequences(), 0);
}

TEST_F(WorldTest, WaitsOfOddLengthsEndOnTheSameFrameEveryTime) {
  for (double seconds : {0.5, 1.0, 22.5, 0.1}) {
    Sequencer* s = nullptr;
    // The length is part of the scene name, so every pass registers and loads a scene of its own.
    load("S" + std::to_string(seconds), [&](World& w) { s = &w.create("Seq").add<Sequencer>(); });
    rt.step();
    s->startSequence(s->Steps(seconds, false));
    // Adding 0.5 before the cast rounds to the nearest frame, so a product slightly under a whole
    // number does not lose one. 0.1 s gives 6 frames, 0.5 s gives 30 and 22.5 s gives 1350. The
    // checks below allow the wait to end neither a frame early nor a frame late.
    const int frames = static_cast<int>(seconds * 60 + 0.5);
    rt.step(frames - 1);
    EXPECT_EQ(s->reached, 0) << seconds;
    rt.step();
    EXPECT_EQ(s->reached, 1) << seconds;
  }
}

TEST_F(WorldTest, SequenceEndsForGoodOnDeactivationButNotOnComponentDisable) {
  Sequencer* s = nullptr;
  SceneObject* parent = nullptr;
  load("S", [&](World& w) {
    parent = &w.create("Parent");
    s = &w.create("Child", parent).add<Sequencer>();
  });
  rt.step();
  s->startSequence(s->Steps(1, false));
  s->setEnabled(false);
  rt.step(60);
  EXPECT_EQ(s->reached, 1);  // disabling the component does not stop it

  s->setEnabled(true);
  s->startSequence(s->Steps(1, false));
  // Two sequences end here: the new one inside its timed wait, and the first, which has passed
  // that wait but is still waiting for its next frame.
  parent->setActive(false);  // an ancestor going inactive ends it
  parent->setActive(true);
  // Twice the length of the wait, so a sequence that had merely been paused by the deactivation
  // would have raised reached to 2.
  rt.step(120);
  EXPECT_EQ(s->reached, 1);
  EXPECT_EQ(world.runningSequences(), 0);
}

TEST_F(WorldTest, SequenceThatDeactivatesItsOwnObjectEndsAtItsNextWait) {
  Sequencer* s = nullptr;
  load("S", [&](World& w) { s = &w.create("Seq").add<Sequencer>(); });
  rt.step();
  s->startSequence(s->DeactivateSelf());
  rt.step(5);
  EXPECT_EQ(s->reached, 1);
  EXPECT_EQ(s->finished, 0);
  EXPECT_EQ(world.runningSequences(), 0);
}

TEST_F(WorldTest, DelayedCallsByNameRunInScaledTimeAndCanBeCancelled) {
  Recorder* r = nullptr;
  load("S", [&](World& w) { r = &recorder(w.create("A"), "a"); });
  rt.step();
  journal.clear();
  // At 60 frames a second the two calls fall due after 60 and 120 frames of scaled time. The 120
  // steps at scale zero bring neither closer.
  r->callLater("Ping", 1);
  r->callLater("Ping", 2);
  world.clock().setTimeScale(0);
  rt.step(120);
  EXPECT_TRUE(journal.empty());
  world.clock().setTimeScale(1);
  rt.step(59);
  EXPECT_TRUE(journal.empty());
  rt.step();
  EXPECT_THAT(journal, ElementsAre("a:Ping"));
  // The first call has already run, so this removes the one due at 2 s. The 120 steps that follow
  // go well past its time.
  r->cancelCalls("Ping");
  rt.step(120);
  EXPECT_THAT(journal, ElementsAre("a:Ping"));

  // An unknown name is reported when the call is made, not when it would fall due, and nothing is
  // queued for it.
  r->callLater("NoSuchMethod", 1);
  EXPECT_TRUE(rt.log().contains("A: Recorder: has no callable method named 'NoSuchMethod'"));
  EXPECT_EQ(world.pendingCalls(), 0);
}

TEST_F(WorldTest, RefsReadEmptyAfterDestroyAndDestroyHappensAtTheEndOfTheFrame) {
  SceneObject* a = nullptr;
  load("S", [&](World& w) {
    a = &w.create("A");
    recorder(*a, "a");
  });
  rt.step();
  Ref<SceneObject> ref = a;
  Ref<Recorder> comp = a->get<Recorder>();
  world.destroy(*a);
  EXPECT_TRUE(ref);  // still there until the frame ends
  EXPECT_EQ(world.findNamed("A"), a);
  // The end of this step clears the object reference and the component reference together, and the
  // recorder is told of the disable before the destruction.
  rt.step();
  EXPECT_FALSE(ref);
  EXPECT_FALSE(comp);
  EXPECT_EQ(world.findNamed("A"), nullptr);
  EXPECT_THAT(journal, ElementsAre("a:created", "a:enabled", "a:first", "a:disabled", "a:destroyed"));
}

TEST_F(WorldTest, DestroyAfterADelayUsesScaledTime) {
  SceneObject* a = nullptr;
  load("S", [&](World& w) { a = &w.create("A"); });
  Ref<SceneObject> ref = a;
  world.destroy(*a, 0.5f);
  // A delay of 0.5 s is 30 frames, so the object must outlast 29 and be gone after one more. The
  // check goes through the reference because the raw pointer dangles by then.
  rt.step(29);
  EXPECT_TRUE(ref);
  rt.step();
  EXPECT_FALSE(ref);
}

TEST_F(WorldTest, ClassWideSlotIsEmptyAfterItsSceneAndRefilledByTheNext) {
  // Static, so it outlives the scene that filled it, just as a class-wide slot would.
  static Ref<Recorder> slot;
  auto scene = [&](World& w) { slot = &recorder(w.create("Holder"), "h"); };
  load("One", scene);
  Recorder* first = slot.get();
  ASSERT_NE(first, nullptr);
  rt.scenes().addBuilder("Empty", [](World& w) { w.create("Nothing"); });
  // This is only a request. The old scene is torn down and the new one built during the step that
  // follows.
  world.loadScene("Empty");
  rt.step();
  EXPECT_FALSE(slot);
  world.loadScene("One");
  rt.step();
  EXPECT_TRUE(slot);
  // Emptied while this test's runtime still exists, since the static would otherwise outlive it.
  slot.reset();
}

TEST_F(WorldTest, SceneLoadKeepsMarkedObjectsAndTheLastRequestOfTheFrameWins) {
  load("A", [&](World& w) {
    SceneObject& keeper = w.create("Keeper");
    recorder(keeper, "k");
    w.create("Child", &keeper).keepAcrossLoads();  // marks the root
    w.create("Plain");
  });
  rt.scenes().addBuilder("B", [](World& w) { w.create("FromB"); });
  rt.scenes().addBuilder("C", [](World& w) { w.create("FromC"); });
  rt.step();
  // Both requests fall in one frame and neither acts yet, so the active scene is still A below.
  // After the step C is active and nothing of B is in the world.
  world.loadScene("B");
  world.loadScene("C");
  EXPECT_EQ(world.activeSceneName(), "A");
  rt.step();
  EXPECT_EQ(world.activeSceneName(), "C");
  // The mark was put on the child, yet the parent survives as well, because it is the root that is
  // kept.
  EXPECT_NE(world.findNamed("Keeper"), nullptr);
  EXPECT_NE(world.findNamed("Child"), nullptr);
  EXPECT_EQ(world.findNamed("Plain"), nullptr);
  EXPECT_EQ(world.findNamed("FromB"), nullptr);
  EXPECT_NE(world.findNamed("FromC"), nullptr);
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "k:destroyed"), 0);
}

TEST_F(WorldTest, ASceneWhoseContentIsNotAtHandWaitsWhileTheCurrentSceneRunsOn) {
  load("Menu", [&](World& w) { recorder(w.create("Menu"), "m"); });
  rt.scenes().addBuilder("City", [](World& w) { w.create("Street"); });
  bool arrived = false;
  std::vector<std::string> asked;
  // Holding back is done by returning false for City until arrived is set. The gate also notes
  // each name it is asked about.
  rt.scenes().setGate([&](std::string_view name) {
    asked.emplace_back(name);
    return name != "City" || arrived;
  });
  world.loadScene("City");
  rt.step(3);
  EXPECT_EQ(world.activeSceneName(), "Menu");
  EXPECT_NE(world.findNamed("Menu"), nullptr);
  // One question for each of the three steps: a held request stays pending and is asked about
  // again without a new loadScene call.
  EXPECT_EQ(asked, std::vector<std::string>(3, "City"));
  arrived = true;
  rt.step();
  EXPECT_EQ(world.activeSceneName(), "City");
  EXPECT_NE(world.findNamed("Street"), nullptr);
  // A scene the gate holds back still gives way to a later request.
  arrived = false;
  world.loadScene("City");
  rt.step();
  // Replaces the City request that is still being held. The gate lets Menu through, so the next
  // step loads it.
  world.loadScene("Menu");
  rt.step();
  EXPECT_EQ(world.activeSceneName(), "Menu");
}

TEST_F(WorldTest, UnknownSceneRequestsAreReportedAndIgnored) {
  load("A", [](World& w) { w.create("Stay"); });
  // One request by name and one by build index, each with its own message. Neither disturbs the
  // running scene.
  world.loadScene("Nowhere");
  world.loadScene(7);
  rt.step();
  EXPECT_EQ(world.activeSceneName(), "A");
  EXPECT_TRUE(rt.log().contains("SceneLoader: no scene named 'Nowhere' in the build"));
  EXPECT_TRUE(rt.log().contains("SceneLoader: no scene with build index 7"));
}

// Loading a scene again after playing part of it: the parts that were never
// in the scene come back as a fresh copy would, whatever code did to them,
// held of them or reached in them, and references into them, out of them and
// within them point into the new copy.
TEST_F(WorldTest, SceneLoadedAgainIsAFreshCopyWhateverWasDoneToItsUnplayedParts) {
  // References in "fields" go by "id", not by name, and the field's type decides what is reached:
  // "car1" gives the object for target and its PathMover for mover. Car0's Holder points into L1,
  // the PathMover's waypoint stays within L1, and W's Holder points out to L0.
  rt.scenes().addText("Levels", R"({"objects": [{"name": "Levels", "children": [
      {"name": "L0", "id": "l0", "active": false, "children": [{"name": "Car0", "tag": "Car", "components": [
        {"type": "Holder", "fields": {"target": "car1", "mover": "car1"}}]}]},
      {"name": "L1", "active": false, "children": [
        {"name": "Car1", "id": "car1", "tag": "Car", "position": [1, 0, 2], "components": [
          {"type": "PathMover", "fields": {"speed": 3, "waypoints": ["w"]}}]},
        {"name": "W", "id": "w", "position": [5, 0, 2], "components": [
          {"type": "Holder", "fields": {"target": "l0"}}]}]}]}]})");
  // Declared outside the loop so that they are still held when the scene is loaded again. That
  // load must empty them, which also resets them for the next case.
  Ref<SceneObject> held;
  Ref<PathMover> heldMover;
  // Walks Levels, L0, Car0 on every call, because each load replaces these objects and a stored
  // pointer would dangle.
  auto holder = [this] { return world.findNamed("Levels")->child(0)->child(0)->get<Holder>(); };
  struct Case {
    const char* what;
    std::function<void(SceneObject& car)> act;
  } cases[] = {
      {"nothing", [](SceneObject&) {}},
      {"a call into a component", [](SceneObject& car) { car.get<PathMover>()->pause(0); }},
      {"a declared field set", [](SceneObject& car) { car.get<PathMover>()->speed = 9; }},
      {"a component disabled", [](SceneObject& car) { car.get<PathMover>()->setEnabled(false); }},
      {"moved and renamed",
       [](SceneObject& car) {
         car.setLocalPosition({7, 7, 7});
         car.setName("Moved");
       }},
      {"activated and deactivated",
       [](SceneObject& car) {
         car.parent()->setActive(true);
         car.parent()->setActive(false);
       }},
      {"a handle held across the load", [&](SceneObject& car) { held = &car; }},
      {"a handle copied from a reference", [&](SceneObject&) { held = holder()->target; }},
      {"a component handle moved out of a reference", [&](SceneObject&) { heldMover = std::move(holder()->mover); }},
      {"a call through a reference", [&](SceneObject&) { holder()->mover->pause(0); }},
      {"moved by the old scene's teardown", [&](SceneObject&) { holder()->moveTargetOnDisable = true; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(rt.load("Levels"));
    // With L0 active, Car0's Holder is enabled, so the teardown has something to disable and
    // onDisabled can move the target. L1 stays inactive until a case touches it.
    world.findNamed("Levels")->child(0)->setActive(true);  // the level played
    rt.step();
    // Reached by position because finds skip inactive objects, and L1 is inactive here.
    SceneObject* car = world.findNamed("Levels")->child(1)->child(0);
    c.act(*car);
    ASSERT_TRUE(rt.load("Levels"));
    EXPECT_FALSE(held) << "handles to the last scene's objects read empty";
    EXPECT_FALSE(heldMover);
    SceneObject& level = *world.findNamed("Levels")->child(1);
    level.setActive(true);
    rt.step();
    SceneObject* fresh = world.findNamed("Car1");
    ASSERT_NE(fresh, nullptr);
    // Car0 comes earlier in creation order, so this also shows that L0, activated above, is
    // inactive again in the new copy. allWithTag below still lists both cars.
    EXPECT_EQ(fresh, world.findWithTag("Car")) << "the first car is the live one";
    const auto& cars = world.allWithTag("Car");
    ASSERT_EQ(cars.size(), 2u);
    EXPECT_EQ(cars[0]->name(), "Car0") << "in creation order";
    auto* mover = fresh->get<PathMover>();
    ASSERT_NE(mover, nullptr);
    EXPECT_TRUE(mover->live());
    EXPECT_FALSE(mover->paused());
    EXPECT_EQ(mover->speed, 3);
    EXPECT_EQ(mover->waypoints.at(0).get(), level.child(1));
    // The waypoint at (5, 0, 2) lies straight along x from the car at (1, 0, 2), so one frame at
    // speed 3 gives 1 + 3/60 = 1.05. A speed of 9 left over from a case would give 1.15, and a
    // leftover position would start from 7 or 9.
    EXPECT_EQ(fresh->position().x, 1.0f + 3.0f * world.clock().deltaTime());
    EXPECT_EQ(holder()->target.get(), fresh);
    EXPECT_EQ(holder()->mover.get(), mover);
    EXPECT_EQ(level.child(1)->get<Holder>()->target.get(), world.findNamed("Levels")->child(0));
  }
}

TEST_F(WorldTest, SpawnCopiesComponentsFieldsAndPointsInnerReferencesIntoTheCopy) {
  SceneObject* original = nullptr;
  SceneObject* outside = nullptr;
  load("S", [&](World& w) {
    outside = &w.create("Outside");
    original = &w.create("Template");
    original->setTag("dollar");
    SceneObject& inner = w.create("Inner", original);
    // The label is changed after the recorder was set up as "inner", so finding the new text in
    // the copy proves that the current value was copied.
    recorder(inner, "inner").label = "copied-label";
    auto& mover = original->add<PathMover>();
    mover.waypoints = {Ref<SceneObject>(&inner), Ref<SceneObject>(outside)};
    mover.speed = 7;
  });
  rt.step();
  journal.clear();
  // The given position and rotation become the copy's own. No step follows: the copy is live,
  // tagged and counted by allWithTag as soon as spawn returns.
  SceneObject& copy = world.spawn(*original, {1, 2, 3}, {0, 90, 0});
  EXPECT_EQ(copy.name(), "Template");
  EXPECT_EQ(copy.tag(), "dollar");
  EXPECT_EQ(copy.position(), (Vec3{1, 2, 3}));
  EXPECT_NEAR(copy.euler().y, 90, 1e-3);
  auto* mover = copy.get<PathMover>();
  ASSERT_NE(mover, nullptr);
  EXPECT_EQ(mover->speed, 7);
  EXPECT_EQ(mover->waypoints[0].get(), copy.child(0));  // inside: remapped
  EXPECT_EQ(mover->waypoints[1].get(), outside);        // outside: kept
  EXPECT_EQ(copy.child(0)->get<Recorder>()->label, "copied-label");
  EXPECT_TRUE(mover->live());    // the copy runs the lifecycle like any new object
  EXPECT_TRUE(journal.empty());  // the original's components got no calls
  EXPECT_EQ(world.allWithTag("dollar").size(), 2u);
}

TEST_F(WorldTest, FindsReturnTheFirstActiveObjectInCreationOrder) {
  load("S", [&](World& w) {
    // Created first and with the same name and tag as the wanted object, so a find that ignored
    // activity would return this one, at x 0 instead of 5.
    SceneObject& off = w.create("Point");
    off.setTag("StartingPoint");
    off.setActive(false);
    SceneObject& group = w.create("Level3");
    SceneObject& inside = w.create("Point", &group);
    inside.setTag("StartingPoint");
    inside.setLocalPosition({5, 0, 0});
  });
  SceneObject* found = world.findWithTag("StartingPoint");
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->position().x, 5);
  EXPECT_EQ(world.findNamed("Point"), found);
  // Inside is not switched off itself; its inactive parent is enough to hide it from the find.
  world.findNamed("Level3")->setActive(false);
  EXPECT_EQ(world.findWithTag("StartingPoint"), nullptr);
}

TEST_F(WorldTest, ContactsReachTheColliderObjectAndTheBodyObjectOfAChildCollider) {
  SceneObject *truck = nullptr, *bumper = nullptr, *gate = nullptr;
  load("S", [&](World& w) {
    truck = &w.create("Truck");
    truck->add<PhysicsBody>();
    recorder(*truck, "truck");
    bumper = &w.create("Bumper", truck);
    bumper->add<BoxCollider>();
    recorder(*bumper, "bumper");
    gate = &w.create("Gate");
    gate->add<BoxCollider>().isTrigger = true;
    recorder(*gate, "gate");
  });
  rt.step();
  journal.clear();
  rt.beginTrigger(*bumper, *gate);
  // Truck has the body and Bumper the collider, so both are told of the contact, collider object
  // first. The gate is told once, with Bumper as the other party and not Truck.
  rt.step();
  // The first stay comes on the begin step.
  EXPECT_THAT(journal, ElementsAre("bumper:trigger-begin Gate", "truck:trigger-begin Gate", "gate:trigger-begin Bumper",
                                   "bumper:trigger-stay Gate", "truck:trigger-stay Gate", "gate:trigger-stay Bumper"));
  journal.clear();
  rt.step();
  EXPECT_THAT(journal, ElementsAre("bumper:trigger-stay Gate", "truck:trigger-stay Gate", "gate:trigger-stay Bumper"));
  journal.clear();
  gate->setActive(false);  // deactivation ends the contact
  // Deactivation writes the gate's own disable line at once, and this drops it so that the step's
  // contact lines stand alone. The gate, now inactive, gets no end line itself.
  journal.clear();
  rt.step();
  EXPECT_THAT(journal, ElementsAre("bumper:trigger-end Gate", "truck:trigger-end Gate"));
}

TEST_F(WorldTest, ContactPhasesArriveInContractOrderWithinAStep) {
  SceneObject *a = nullptr, *b = nullptr, *c = nullptr;
  load("S", [&](World& w) {
    a = &w.create("A");
    recorder(*a, "a");
    b = &w.create("B");
    c = &w.create("C");
  });
  rt.beginTrigger(*a, *b);
  rt.step();
  journal.clear();
  // Requested as collision begin, trigger end, trigger begin, but delivered by phase: trigger
  // begins, stays, ends, then collisions. B's contact ends in this step and so gets no further
  // stay.
  rt.beginCollision(*a, *c);
  rt.endTrigger(*a, *b);
  rt.beginTrigger(*a, *c);
  rt.step();
  EXPECT_THAT(journal, ElementsAre("a:trigger-begin C", "a:trigger-stay C", "a:trigger-end B", "a:collision-begin C"));
}

TEST_F(WorldTest, ButtonsCallTheirWiredMethodWithItsArgument) {
  Recorder* r = nullptr;
  load("S", [&](World& w) {
    SceneObject& manager = w.create("Manager");
    r = &recorder(manager, "m");
    SceneObject& pause = w.create("Pause");
    auto& button = pause.add<ButtonWidget>();
    // The target method is named by text: component type, then method. The argument carries its
    // kind, and with ArgKind::Text the string is what Say receives, not the 0.
    button.onClick = MethodBinding{Ref<SceneObject>(&manager), "Recorder", "Say", {ArgKind::Text, 0, "Pause"}};
  });
  rt.step();
  journal.clear();
  EXPECT_TRUE(rt.press("Pause"));
  // A button that is not interactable makes press return false and leaves the method uncalled,
  // hence the single line in the journal.
  world.findNamed("Pause")->get<ButtonWidget>()->interactable = false;
  EXPECT_FALSE(rt.press("Pause"));
  EXPECT_THAT(journal, ElementsAre("m:Say Pause"));
}

TEST_F(WorldTest, ReparentingKeepsTheWorldPose) {
  SceneObject *a = nullptr, *b = nullptr;
  load("S", [&](World& w) {
    a = &w.create("A");
    a->setLocalPosition({10, 0, 0});
    a->setLocalEuler({0, 90, 0});
    b = &w.create("B");
    b->setLocalPosition({10, 0, 5});
  });
  b->setParent(a);
  EXPECT_NEAR(b->position().x, 10, 1e-4);
  EXPECT_NEAR(b->position().z, 5, 1e-4);
  EXPECT_NEAR(b->localPosition().x, -5, 1e-4);  // +Z of the world is -X of a parent turned right
  EXPECT_NEAR(a->forward().x, 1, 1e-5);
  // The target is a world position. From (10, 0, 5) it lies along +Z, so the parent's 90 degree
  // turn has to be cancelled in b's local rotation; otherwise b would face +X.
  b->lookAt({10, 0, 100});
  EXPECT_NEAR(b->forward().z, 1, 1e-5);
}

}  // namespace
}  // namespace hauler
