// The autopilot completes every authored level with real physics and the
// first truck of the level's class: city and offroad levels with at least 15%
// of the countdown left, parking levels within their hit allowance, and none
// logs a diagnostic on the way (the closing scenes use each level's camera
// and figures). Its crash test fails every level for the reason the level's
// own content calls for.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "actors/AttachMirror.h"
#include "actors/DriverWalk.h"
#include "bot/Autopilot.h"
#include "bot/autoplay_run.h"
#include "engine/bullet_physics.h"
#include "menus/MainMenu.h"
#include "missions/GameManager.h"
#include "missions/GameManagerParking.h"
#include "missions/OffroadGameManager.h"
#include "platform/animation.h"
#include "platform/physics.h"
#include "platform/rendering.h"
#include "platform/upright_recovery.h"
#include "platform/vehicle.h"
#include "tests/support/recorder.h"
#include "tests/support/test_runtime.h"
#include "tools/levelbuilder/level_builder.h"

namespace hauler {
namespace {

const std::filesystem::path kContent = HAULER_CONTENT_DIR;

struct LevelScene {
  const char* levels;
  const char* scene;
  const char* file;
};

std::size_t levelCount(const LevelScene& env) {
  std::ifstream in(kContent / "levels" / env.levels);
  return levels::Json::parse(in)["levels"].size();
}

// A level scene of the build with real physics, opened on one level with the
// first truck of the level's class.
class LevelDrive {
 public:
  LevelDrive(const LevelScene& env, std::size_t level) : rt(physicsOptions()) {
    rt.scenes().addBuilder("MainMenu", [](World& w) { w.create("Menu"); });
    rt.scenes().addFile(env.scene, kContent / "scenes" / env.file);
    MainMenu::levelNo = static_cast<std::int32_t>(level);
    MainMenu::Carnum = static_cast<std::int32_t>(level / 20 * 3);
    loaded = rt.load(env.scene);
    rt.step();
  }

  // Drives until done() or the time runs out; returns the seconds driven.
  double drive(SceneObject& truck, const std::function<bool()>& done, double limitSeconds) {
    Autopilot pilot(rt.world(), truck);
    int frames = 0;
    while (!done() && frames < limitSeconds * 60) {
      pilot.drive();
      rt.step();
      ++frames;
    }
    return frames / 60.0;
  }

  void expectNoDiagnostic() {
    for (const LogLine& line : rt.log().lines()) EXPECT_NE(line.level, LogLine::Level::Diagnostic) << line.text;
  }

  Runtime rt;
  bool loaded = false;

 private:
  static RuntimeOptions physicsOptions() {
    RuntimeOptions o = test::gameOptions();
    o.registerComponents = [](ComponentRegistry& r) {
      registerAllComponents(r);
      r.add<test::Recorder>("Recorder");  // to watch what an object is told
    };
    o.physics = std::make_unique<BulletPhysics>();
    return o;
  }
};

LevelRunManager* runManager(World& w) {
  if (auto* m = w.findFirst<GameManager>()) return m;
  return w.findFirst<OffroadGameManager>();
}

class AutopilotMissions : public ::testing::TestWithParam<LevelScene> {};

// One run per environment, so that the two run side by side.
TEST_P(AutopilotMissions, EveryLevelIsCompletedWithTimeToSpare) {
  const LevelScene& env = GetParam();
  for (std::size_t level = 0; level < levelCount(env); ++level) {
    SCOPED_TRACE(std::string(env.scene) + " level " + std::to_string(level));
    LevelDrive d(env, level);
    ASSERT_TRUE(d.loaded);
    ASSERT_TRUE(d.rt.press("Ok"));
    d.rt.step();
    LevelRunManager* manager = runManager(d.rt.world());
    ASSERT_NE(manager, nullptr);
    const float countdown = manager->GetInitialTime();
    const double seconds = d.drive(
        *manager->ActiveTruck, [&] { return manager->isComp || manager->isFail; }, 600);
    EXPECT_TRUE(manager->isComp) << (manager->isFail ? "failed" : "still running") << " after " << seconds << " s";
    EXPECT_GE(manager->m_leftTime, 0.15f * countdown) << "left " << manager->m_leftTime << " of " << countdown;
    d.expectNoDiagnostic();
  }
}

INSTANTIATE_TEST_SUITE_P(Environments, AutopilotMissions,
                         ::testing::Values(LevelScene{"city.json", "GamePlay", "GamePlay.json"},
                                           LevelScene{"offroad.json", "GamePlayOffroad", "GamePlayOffroad.json"}),
                         [](const ::testing::TestParamInfo<LevelScene>& info) {
                           return std::string(info.param.scene);
                         });

TEST(AutopilotLevels, EveryParkingLevelIsCompleted) {
  const LevelScene env{"parking.json", "GamePlayParking", "GamePlayParking.json"};
  for (std::size_t level = 0; level < levelCount(env); ++level) {
    SCOPED_TRACE("parking level " + std::to_string(level));
    LevelDrive d(env, level);
    ASSERT_TRUE(d.loaded);
    GameManagerParking* manager = GameManagerParking::instance.get();
    ASSERT_NE(manager, nullptr);
    const double seconds = d.drive(
        *manager->ActiveTruck, [&] { return manager->isComp || manager->isFail; }, 180);
    EXPECT_TRUE(manager->isComp) << (manager->isFail ? "failed" : "still running") << " after " << seconds << " s";
    d.expectNoDiagnostic();
  }
}

// ---- Closing and stop scenes: a live camera always frames them ----

// Whether a live camera looks at one of the points (within 40 degrees of
// its axis, inside its far plane).
bool liveViewHolds(const World& w, std::initializer_list<Vec3> points) {
  for (Component* c : w.componentsOf<Camera>()) {
    if (c->destroyed() || !c->enabled() || !c->object().activeInScene()) continue;
    const SceneObject& cam = c->object();
    for (Vec3 p : points) {
      const Vec3 to = p - cam.position();
      const float d = to.length();
      if (d > 0.5f && d < static_cast<Camera*>(c)->farPlane &&
          dot(to * (1 / d), cam.forward()) > std::cos(40 * kDegToRad))
        return true;
    }
  }
  return false;
}

TEST(AutopilotLevels, PumpScenesKeepTheTruckOrThePumpInALiveView) {
  const struct {
    LevelScene env;
    std::size_t level;
    int pump;  // C_2 element the delivery shows; -1: a pump stop on the way
  } cases[] = {{{"city.json", "GamePlay", "GamePlay.json"}, 42, 0},
               {{"offroad.json", "GamePlayOffroad", "GamePlayOffroad.json"}, 58, 3},
               {{"city.json", "GamePlay", "GamePlay.json"}, 8, -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.env.scene) + " level " + std::to_string(c.level));
    LevelDrive d(c.env, c.level);
    ASSERT_TRUE(d.loaded);
    ASSERT_TRUE(d.rt.press("Ok"));
    d.rt.step();
    LevelRunManager* manager = runManager(d.rt.world());
    ASSERT_NE(manager, nullptr);
    SceneObject& truck = *manager->ActiveTruck;
    SceneObject& canvas = *manager->DriveCanvas;
    // The scene starts when the truck is frozen and the driving controls go.
    d.drive(
        truck, [&] { return !canvas.activeSelf() || manager->isComp || manager->isFail; }, 300);
    ASSERT_FALSE(canvas.activeSelf());
    const SceneObject* pump = c.pump >= 0 ? manager->C_2.at(static_cast<std::size_t>(c.pump)).get() : nullptr;
    int frames = 0, framed = 0;
    const int after = c.pump >= 0 ? 120 : 0;  // behind the completion panel too
    for (int left = after; left >= 0 && frames < 20 * 60; ++frames) {
      if (manager->isComp || canvas.activeSelf()) --left;
      framed += liveViewHolds(d.rt.world(), {truck.position(), pump ? pump->position() : truck.position()}) ? 1 : 0;
      d.rt.step();
    }
    EXPECT_GT(frames, 6 * 60);
    EXPECT_EQ(framed, frames);
    d.expectNoDiagnostic();
  }
}

// Once route guidance shows a mission's finish, its area and the arrows
// from the last stop show with it.
TEST(AutopilotLevels, AShownFinishShowsItsAreaAndTheWayToIt) {
  for (const LevelScene& env : {LevelScene{"city.json", "GamePlay", "GamePlay.json"},
                                LevelScene{"offroad.json", "GamePlayOffroad", "GamePlayOffroad.json"}}) {
    SCOPED_TRACE(env.scene);
    LevelDrive d(env, 1);
    ASSERT_TRUE(d.loaded);
    ASSERT_TRUE(d.rt.press("Ok"));
    d.rt.step();
    LevelRunManager* manager = runManager(d.rt.world());
    ASSERT_NE(manager, nullptr);
    SceneObject* finish = nullptr;
    d.drive(
        *manager->ActiveTruck, [&] { return (finish = d.rt.world().findWithTag("Finish")) != nullptr; }, 120);
    ASSERT_NE(finish, nullptr) << "the finish never showed";
    const SceneObject* area = finish->findChild("Area");
    ASSERT_NE(area, nullptr);
    EXPECT_TRUE(area->activeInScene());
    EXPECT_NE(area->get<MeshRenderer>(), nullptr);
    const SceneObject* way = finish->findChild("Way0");
    ASSERT_NE(way, nullptr) << "no arrow between the last stop and the finish";
    EXPECT_TRUE(way->activeInScene());
    EXPECT_NE(way->get<MeshRenderer>(), nullptr);
  }
}

// ---- Passengers and the parking sensor ----

// At a city passenger stop the passenger walks to the parked car, gets in at
// its boarding point and rides at his seat height; the car's door plays and
// 4 s later the car is left to physics.
TEST(AutopilotLevels, APassengerWalksToTheParkedCarAndBoardsIt) {
  for (std::size_t level : {4u, 24u, 44u}) {
    SCOPED_TRACE("city level " + std::to_string(level));
    LevelDrive d({"city.json", "GamePlay", "GamePlay.json"}, level);
    ASSERT_TRUE(d.loaded);
    ASSERT_TRUE(d.rt.press("Ok"));
    d.rt.step();
    SceneObject* man = d.rt.world().findNamed("Passenger");
    ASSERT_NE(man, nullptr);
    SceneObject* car = man->parent()->findChild("Car");
    ASSERT_NE(car, nullptr);
    auto* body = car->get<PhysicsBody>();
    auto* door = car->child(1)->get<AnimParams>();
    EXPECT_EQ(man->get<AnimParams>()->getInt("man"), 1);
    EXPECT_FALSE(door->enabled());
    int frames = 0;
    for (; man->parent() != car && frames < 15 * 60; ++frames) d.rt.step();
    ASSERT_EQ(man->parent(), car) << "not boarded after 15 s";
    EXPECT_GT(frames, 2 * 60);  // he walked there
    EXPECT_EQ(man->get<AnimParams>()->getInt("man"), 2);
    EXPECT_FALSE(man->get<BoxCollider>()->enabled());
    EXPECT_TRUE(door->enabled());
    EXPECT_TRUE(body->kinematic());
    d.rt.runSeconds(4.1);
    EXPECT_FALSE(body->kinematic());
    d.rt.runSeconds(2);
    EXPECT_EQ(man->parent(), car);
    EXPECT_NEAR(man->position().y, 20.25f, 0.05f);
    EXPECT_NEAR(car->position().y, 19.85f, 0.1f) << "the car rests on its deck";
    d.expectNoDiagnostic();
  }
}

// A parking truck's sensor shows the warning while an obstacle is close and
// hides it once clear; what the sensor meets stays with it: reaching into
// the finish area ahead of the truck does not finish the level.
TEST(AutopilotLevels, TheParkingSensorWarnsOfCloseObstaclesAndLeavesTheFinishToTheTruck) {
  // The recorders note their own teardown, so the journal outlives the level.
  std::vector<std::string> journal;
  LevelDrive d({"parking.json", "GamePlayParking", "GamePlayParking.json"}, 0);
  ASSERT_TRUE(d.loaded);
  GameManagerParking* manager = GameManagerParking::instance.get();
  ASSERT_NE(manager, nullptr);
  SceneObject& truck = *manager->ActiveTruck;
  SceneObject* sensor = truck.findChild("Sensor");
  ASSERT_NE(sensor, nullptr);
  ASSERT_NE(sensor->get<AttachMirror>(), nullptr);
  SceneObject* warning = sensor->get<AttachMirror>()->M.get();
  ASSERT_NE(warning, nullptr);
  EXPECT_EQ(warning->name(), "ObstacleNear");
  sensor->add<test::Recorder>([&](test::Recorder& r) {
    r.label = "sensor";
    r.journal = &journal;
    r.recordFrames = false;
  });
  truck.add<test::Recorder>([&](test::Recorder& r) {
    r.label = "truck";
    r.journal = &journal;
    r.recordFrames = false;
  });
  auto placeTruck = [&](Vec3 at) {
    truck.setPosition(at);
    d.rt.runSeconds(1);
  };
  // Level 0: cones at x = -4 and 4 (z 15 and 25), the finish area from z 40.5;
  // the small truck is 2.2 m wide and 5.5 m long, its sensor 0.5 m wider on
  // each side and 1.5 m longer at each end.
  const struct {
    Vec3 at;
    bool warned;
  } places[] = {{{0, 0, 20}, false}, {{-2.2f, 0, 17}, true}, {{0, 0, 20}, false}, {{4, 0, 10.5f}, true}};
  for (const auto& p : places) {
    SCOPED_TRACE("truck at x " + std::to_string(p.at.x) + ", z " + std::to_string(p.at.z));
    placeTruck(p.at);
    EXPECT_EQ(warning->activeSelf(), p.warned);
  }
  EXPECT_EQ(manager->isFail, false);
  journal.clear();
  placeTruck({0, 0, 36.9f});  // its front 0.85 m short of the finish area, the sensor's reaching in
  auto saw = [&](const std::string& line) { return std::find(journal.begin(), journal.end(), line) != journal.end(); };
  EXPECT_TRUE(saw("sensor:trigger-begin Finish"));
  EXPECT_FALSE(saw("truck:trigger-begin Finish"));
  d.rt.runSeconds(2);
  EXPECT_FALSE(truck.get<PhysicsBody>()->kinematic()) << "the finish froze the truck";
  EXPECT_FALSE(manager->isComp);
  d.expectNoDiagnostic();
}

// The big truck's parking levels start on foot: the driver walks to his
// truck's door (the autopilot turns him with the pointer axis and walks him
// there), gets in, and the truck drives on to the finish. The small truck's
// levels start in the cab.
TEST(AutopilotLevels, ADriverOnFootWalksToHisTruckAndDrivesItToTheFinish) {
  for (const auto& c : {std::pair<std::size_t, bool>{0, false}, {20, true}, {39, true}}) {
    SCOPED_TRACE("parking level " + std::to_string(c.first));
    LevelDrive d({"parking.json", "GamePlayParking", "GamePlayParking.json"}, c.first);
    ASSERT_TRUE(d.loaded);
    GameManagerParking* manager = GameManagerParking::instance.get();
    ASSERT_NE(manager, nullptr);
    DriverWalk* walk = d.rt.world().findFirst<DriverWalk>();
    ASSERT_NE(walk, nullptr);
    d.rt.step();
    SceneObject& truck = *manager->ActiveTruck;
    auto* controller = truck.get<VehicleDriveController>();
    SceneObject& walker = *walk->walker;
    EXPECT_EQ(walk->walking(), c.second);
    EXPECT_EQ(walker.activeSelf(), c.second);
    EXPECT_EQ(controller->enabled(), !c.second);
    EXPECT_EQ(manager->DriveCam->activeSelf(), !c.second);
    EXPECT_EQ(d.rt.input().pointerLocked(), c.second);
    const Vec3 truckAt = truck.position();
    const double walked = d.drive(
        truck, [&] { return !walk->walking(); }, 20);
    if (c.second) {
      EXPECT_GT(walked, 0.3) << "he got in without walking";
      EXPECT_FALSE(walk->walking()) << "still on foot after 20 s";
      EXPECT_LT((truck.position() - truckAt).length(), 0.2f) << "the truck moved while he walked";
    }
    EXPECT_FALSE(walker.activeSelf());
    EXPECT_TRUE(controller->enabled());
    EXPECT_TRUE(manager->DriveCam->activeSelf());
    EXPECT_FALSE(d.rt.input().pointerLocked());
    EXPECT_TRUE(d.rt.input().pointerVisible());
    d.drive(
        truck, [&] { return manager->isComp || manager->isFail; }, 120);
    EXPECT_TRUE(manager->isComp);
    d.expectNoDiagnostic();
  }
}

// ---- Bounded worlds: no truck is left where it can neither finish nor fail ----

// The ground's height under a point: the live terrain's there (its grid is
// level, unturned), or the flat ground's 0.
float groundAt(World& w, Vec3 p) {
  for (Component* c : w.componentsOf<HeightfieldCollider>()) {
    const auto* field = static_cast<HeightfieldCollider*>(c);
    if (!field->live()) continue;
    const Vec3 local = p - field->object().transformPoint(field->center);
    return field->object().transformPoint(field->center).y + field->grid().heightAt(local.x, local.z);
  }
  return 0;
}

TEST(AutopilotLevels, ARolledTruckIsSetUprightAndAWallHoldsOneDrivenOffTheGround) {
  const struct {
    LevelScene env;
    bool mission;
    float edgeZ;  // the ground's near edge, behind the start
  } cases[] = {{{"city.json", "GamePlay", "GamePlay.json"}, true, -50},
               {{"offroad.json", "GamePlayOffroad", "GamePlayOffroad.json"}, true, -50},
               {{"parking.json", "GamePlayParking", "GamePlayParking.json"}, false, -30}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.env.scene);
    LevelDrive d(c.env, 0);
    ASSERT_TRUE(d.loaded);
    if (c.mission) {
      ASSERT_TRUE(d.rt.press("Ok"));
    }
    d.rt.step(30);
    SceneObject* truck = d.rt.world().findWithTag("Player");
    ASSERT_NE(truck, nullptr);
    const auto* recovery = truck->get<UprightRecovery>();
    ASSERT_NE(recovery, nullptr);
    // On its roof: set down upright within the recovery time and a second.
    truck->setPosition(truck->position() + Vec3{0, 1, 0});
    truck->setLocalEuler({0, 0, 180});
    d.rt.runSeconds(recovery->seconds + 1);
    EXPECT_EQ(recovery->recoveries(), 1);
    EXPECT_GT(truck->up().y, 0.9f);
    // Backwards at full throttle off the near edge: the wall stops it.
    InputState& input = d.rt.world().input();
    input.setAxis(VehicleDriveController::kThrottleAxis, -1);
    d.rt.runSeconds(20);
    input.setAxis(VehicleDriveController::kThrottleAxis, 0);
    EXPECT_GT(truck->position().z, c.edgeZ);
    EXPECT_GT(truck->position().y, groundAt(d.rt.world(), truck->position()) - 1);
    d.expectNoDiagnostic();
  }
}

// A struck parking obstacle throws a visible spark that goes by itself.
TEST(AutopilotLevels, AParkingHitShowsASparkThatRemovesItself) {
  LevelDrive d({"parking.json", "GamePlayParking", "GamePlayParking.json"}, 0);
  ASSERT_TRUE(d.loaded);
  GameManagerParking* manager = GameManagerParking::instance.get();
  ASSERT_NE(manager, nullptr);
  Autopilot pilot(d.rt.world(), *manager->ActiveTruck);
  SceneObject* spark = nullptr;
  for (int frame = 0; frame < 600 && !spark; ++frame) {
    pilot.crash(CrashReason::Hits);
    d.rt.step();
    spark = d.rt.world().findNamed("Spark");
  }
  ASSERT_NE(spark, nullptr) << "no spark after 10 s of driving into the cones";
  const Ref<SceneObject> live(spark);
  EXPECT_TRUE(spark->activeInScene());
  EXPECT_NE(spark->get<MeshRenderer>(), nullptr);
  d.rt.step(30);  // half its lifetime
  EXPECT_TRUE(static_cast<bool>(live));
  d.rt.step(10);
  EXPECT_FALSE(static_cast<bool>(live));
  d.expectNoDiagnostic();
}

// ---- Crash test ----

struct CrashEnv {
  AutoplayEnv env;
  LevelScene scene;
};

// What the level set itself says a level punishes: parking obstacles, the
// offroad animals and figures, city traffic (a city animal struck is only
// removed); a level with none of these can only time out.
CrashReason punishedBy(const levels::Json& level, AutoplayEnv env) {
  if (env == AutoplayEnv::Parking) return level.contains("obstacles") ? CrashReason::Hits : CrashReason::Countdown;
  if (env == AutoplayEnv::Offroad && level.contains("figures")) return CrashReason::Strike;
  if (env == AutoplayEnv::City && level.contains("traffic")) return CrashReason::Traffic;
  return CrashReason::Countdown;
}

class CrashLevels : public ::testing::TestWithParam<CrashEnv> {};

TEST_P(CrashLevels, EveryLevelFailsForWhatItsContentPunishes) {
  const CrashEnv& e = GetParam();
  std::ifstream in(kContent / "levels" / e.scene.levels);
  const levels::Json set = levels::Json::parse(in);
  LevelDrive d(e.scene, 0);
  ASSERT_TRUE(d.loaded);
  for (std::size_t level = 0; level < set["levels"].size(); ++level) {
    SCOPED_TRACE(std::string(e.scene.scene) + " level " + std::to_string(level));
    const auto n = static_cast<std::int32_t>(level);
    const AutoplayResult r = autoplayLevel(
        d.rt.world(), [&] { d.rt.step(); }, {e.env, n}, defaultTruck(n), {}, true);
    EXPECT_EQ(r.outcome, AutoplayOutcome::Failed) << r.why;
    EXPECT_EQ(crashReasonName(r.expected), crashReasonName(punishedBy(set["levels"][level], e.env)));
    EXPECT_EQ(crashReasonName(r.met), crashReasonName(r.expected)) << r.why;
    if (r.expected == CrashReason::Hits) {
      EXPECT_EQ(r.hits, 3) << "one strike, one hit: the level fails at the third";
    }
  }
  d.expectNoDiagnostic();
}

INSTANTIATE_TEST_SUITE_P(
    Environments, CrashLevels,
    ::testing::Values(CrashEnv{AutoplayEnv::City, {"city.json", "GamePlay", "GamePlay.json"}},
                      CrashEnv{AutoplayEnv::Offroad, {"offroad.json", "GamePlayOffroad", "GamePlayOffroad.json"}},
                      CrashEnv{AutoplayEnv::Parking, {"parking.json", "GamePlayParking", "GamePlayParking.json"}}),
    [](const ::testing::TestParamInfo<CrashEnv>& info) { return std::string(envName(info.param.env)); });

}  // namespace
}  // namespace hauler
