/*
 * Builds a whole playable level in code and drives it from tests. LevelTest registers a scene
 * builder that empties the LevelScene, stores the environment and calls buildLevelScene, which
 * creates the objects, records them in the LevelScene and hands them to the trucks and then to the
 * run manager. That order matters, because the components are given copies of the pointers
 * recorded so far. The environment chooses the mission, hitch and manager classes. Tests then
 * report contacts through enter and leave, which step one frame each, and read the outcome from
 * the recorded objects.
 */
#pragma once
// A city or offroad level scene built in code: the run manager with its
// panels, cameras, figures and props for all 60 levels, route markers per
// level, the instruction and voice-over players, traffic, a fuel point, and
// two trucks carrying the mission component, the hitch and the vehicle
// parts. Shared by the mission, sequence and hitch tests.

#include <functional>
#include <string>
#include <vector>

#include "actors/TrailerAttach1.h"
#include "actors/Trailler_Attach.h"
#include "engine/memory_store.h"
#include "engine/runtime.h"
#include "menus/MainMenu.h"
#include "missions/CheckPointManager.h"
#include "missions/CheckPointManager1.h"
#include "missions/GameManager.h"
#include "missions/MyPathManager.h"
#include "missions/OffroadGameManager.h"
#include "missions/TruckMov.h"
#include "platform/animation.h"
#include "platform/audio.h"
#include "platform/path_mover.h"
#include "platform/physics.h"
#include "platform/ui.h"
#include "platform/vehicle.h"
#include "services/CollVoices.h"
#include "services/audioManager.h"
#include "tests/support/test_runtime.h"

namespace hauler::test {

// Sizes the per-level lists, so level numbers run from 0 to 59 and a level number can be used
// directly as an index.
inline constexpr int kLevelCount = 60;
inline constexpr int kMarkersPerLevel = 3;

// Plain pointers to objects that the world creates, valid for the scene build that filled them. A
// rebuild replaces them, so fetch them again after a restart.
struct LevelScene {
  Environment env = Environment::City;
  LevelRunManager* manager = nullptr;
  SceneObject *env_ = nullptr, *complete = nullptr, *fail = nullptr, *pause = nullptr, *instruction = nullptr;
  SceneObject *cover = nullptr, *driveCam = nullptr, *driveCanvas = nullptr, *animal = nullptr, *fuelPoint = nullptr;
  TextLabel *timer = nullptr, *inst = nullptr, *damage = nullptr;
  std::vector<SceneObject*> levels, trucks, cams, drivers, workers, pumps, traffic, pesMode, markerGroups;
  // Slots 0 to 2 become Level44items, Level48items and Level54items, whose names count levels from
  // one: index 43 is level 44. Slot 3 becomes Level56items in the city and Level58items offroad.
  std::vector<SceneObject*> refuelProps[4];  // levels 43, 47, 53 and 55 (city) or 57 (offroad)
  SceneObject* mover = nullptr;              // the truck mover's target of every channel
};

inline bool isCity(const LevelScene& s) { return s.env == Environment::City; }

// Keeps the order, so element i still belongs to level i. The result is a separate list: objects
// added to the source afterwards do not appear in it.
inline std::vector<Ref<SceneObject>> refs(const std::vector<SceneObject*>& objects) {
  return {objects.begin(), objects.end()};
}

// Switches the object off right after creating it, so a test that later finds it on knows that a
// scene step did that.
inline SceneObject* inactive(World& w, const std::string& name, SceneObject* parent = nullptr) {
  SceneObject& o = w.create(name, parent);
  o.setActive(false);
  return &o;
}

// With animated set, each object also gets AnimParams, which the tests read back for flags such as
// Talk.
inline std::vector<SceneObject*> inactiveSet(World& w, const std::string& prefix, int count, bool animated = false) {
  std::vector<SceneObject*> out;
  for (int i = 0; i < count; ++i) {
    out.push_back(inactive(w, prefix + std::to_string(i)));
    if (animated) out.back()->add<AnimParams>();
  }
  return out;
}

// The number in the name is the clip's index: clips("Voice", 6) gives Voice0 to Voice5, and the
// announcement test counts plays by those names.
inline std::vector<SoundClip> clips(const std::string& prefix, int count) {
  std::vector<SoundClip> out;
  for (int i = 0; i < count; ++i) out.push_back(SoundClip{prefix + std::to_string(i), "", 30, false});
  return out;
}

// A truck of the environment: mission component, hitch, vehicle parts,
// its own trailer and tank, cargo, and its sound group.
inline SceneObject* buildTruck(World& w, LevelScene& s, int index) {
  SceneObject* truck = inactive(w, "Truck" + std::to_string(index));
  truck->setTag("Player");
  truck->add<PhysicsBody>();
  truck->add<BoxCollider>();
  truck->add<ChaseCameraConfig>();
  truck->add<VehicleDriveController>();
  truck->add<TruckMov>([&](TruckMov& m) {
    // Starts off, so finding it enabled after a Finish3 scene proves that the scene switched it
    // on.
    m.setEnabled(false);
    m.speed = 10;
    // The refuelling test expects the truck to end within 1.001 of the target, which is this
    // distance plus a little rounding room.
    m.Distance = 1;
    // All four channels share one target, so s.mover must be created before any truck is built.
    m.MoveToW = m.MoveToW1 = m.MoveToW2 = m.MoveToW3 = s.mover;
  });
  w.create("All Audio Sources", truck);
  SceneObject* trailer = inactive(w, "OwnTrailer", truck);
  SceneObject* tank = inactive(w, "OwnTank", truck);
  // Takes the base type, so one lambda can fill the mission component of either environment.
  auto fill = [&](TruckMission& m) {
    // Index 0 is the trailer and index 1 the tank; the fuelling test relies on this when it turns
    // Trailer[1].
    m.Trailer = {trailer, tank};
    for (int i = 0; i < 20; ++i) {
      m.SmallTruckItems.emplace_back(inactive(w, "Small" + std::to_string(i), truck));
      m.MainItem.emplace_back(inactive(w, "Cargo" + std::to_string(i), truck));
    }
    // Gives every level a slot, most of them empty. A level without a keeper then finds an empty
    // entry, not a missing one, and the gate test expects no diagnostic for it.
    m.GateKeeper.resize(kLevelCount);
    SceneObject& keeper = w.create("Keeper");
    keeper.add<AnimParams>();
    m.GateKeeper[2] = &keeper;  // only level 2 has a gate keeper
  };
  // Hands the hitch the same trailer and tank that the mission component holds, so both act on one
  // pair of objects.
  auto hitch = [&](TrailerHitch& h) {
    h.Trailer = trailer;
    h.OilTanker = tank;
  };
  if (isCity(s)) {
    truck->add<CheckPointManager>(fill);
    truck->add<Trailler_Attach>(hitch);
  } else {
    truck->add<CheckPointManager1>(fill);
    truck->add<TrailerAttach1>(hitch);
  }
  return truck;
}

// Fills what both managers share. The lists are copied here, so everything in the scene must exist
// by now. The fourth set of refuelling props is left to the caller, because its field differs
// between the two managers.
inline void fillRunManager(LevelRunManager& m, LevelScene& s) {
  m.Env = s.env_;
  m.Levels = refs(s.levels);
  m.Trucks = refs(s.trucks);
  m.Animal1 = s.animal;
  m.CompletePanal = s.complete;
  m.FailPanal = s.fail;
  m.PausePanal = s.pause;
  m.InstructionPanal = s.instruction;
  m.SceneFlickerPanal = s.cover;
  m.DriveCam = s.driveCam;
  m.DriveCanvas = s.driveCanvas;
  m.C_2 = refs(s.pumps);
  m.Cams = refs(s.cams);
  m.TruckDriver = refs(s.drivers);
  m.Worker = refs(s.workers);
  m.Level44items = refs(s.refuelProps[0]);
  m.Level48items = refs(s.refuelProps[1]);
  m.Level54items = refs(s.refuelProps[2]);
  m.Inst = s.inst;
  m.Damage = s.damage;
  m.m_timerLabel = s.timer;
  // Every level gets the same 2 minutes and 30 seconds. The entries are appended, so filling one
  // manager twice would leave 120 of them.
  for (int i = 0; i < kLevelCount; ++i) {
    m.Instruction.push_back("Instruction " + std::to_string(i));
    m.s_minutes.push_back(2);
    m.s_second.push_back(30);
  }
}

// Expects a scene whose environment is set and whose lists are empty, since objects are appended
// to them.
inline void buildLevelScene(World& w, LevelScene& s) {
  SceneObject& audio = w.create("Audio");
  audio.add<SoundPlayer>();
  audio.add<audioManager>([](audioManager& a) {
    a.SmallTruck = clips("Small", 4);
    a.BigTruck = clips("Big", 4);
  });
  SceneObject& voices = w.create("Voices");
  voices.add<SoundPlayer>();
  voices.add<CollVoices>([](CollVoices& v) { v.cli = clips("Voice", 6); });

  s.env_ = inactive(w, "Env");
  s.complete = inactive(w, "CompletePanel");
  s.fail = inactive(w, "FailPanel");
  s.pause = inactive(w, "PausePanel");
  s.instruction = &w.create("InstructionPanel");
  s.cover = inactive(w, "Cover");
  s.driveCam = &w.create("DriveCam");
  s.driveCanvas = &w.create("DriveCanvas");
  s.animal = inactive(w, "Animal");
  s.fuelPoint = &w.create("FuelPoint");
  s.fuelPoint->setTag("FuelingPoint");
  // The fuelling test expects the truck at exactly this place, turned by 90 degrees. The drive
  // target below lies 40 units further along z, so being parked and having driven on cannot be
  // confused.
  s.fuelPoint->setLocalPosition({50, 0, 60});
  s.fuelPoint->setLocalEuler({0, 90, 0});
  s.mover = &w.create("DriveTarget");
  s.mover->setLocalPosition({50, 0, 100});
  SceneObject& hud = w.create("Hud");
  s.timer = &w.create("Timer", &hud).add<TextLabel>();
  s.inst = &w.create("InstText", &hud).add<TextLabel>();
  s.damage = &w.create("DamageText", &hud).add<TextLabel>();

  for (int i = 0; i < kLevelCount; ++i) {
    SceneObject* level = inactive(w, "Level" + std::to_string(i));
    SceneObject& start = w.create("Start", level);
    start.setTag("StartingPoint");
    // Each level starts somewhere else: level 7 at (7, 0, 5), turned by 7 degrees. A truck placed
    // by the wrong level's start point would show.
    start.setLocalPosition({static_cast<float>(i), 0, 5});
    start.setLocalEuler({0, static_cast<float>(i), 0});
    s.levels.push_back(level);
  }
  SceneObject& route = w.create("Route");
  for (int i = 0; i < kLevelCount; ++i) {
    SceneObject& group = w.create("Markers" + std::to_string(i), &route);
    for (int k = 0; k < kMarkersPerLevel; ++k) w.create("Marker" + std::to_string(k), &group);
    s.markerGroups.push_back(&group);
  }
  route.add<MyPathManager>([&](MyPathManager& p) { p.CheckPointManage = refs(s.markerGroups); });

  s.cams = inactiveSet(w, "Cam", kLevelCount);
  s.drivers = inactiveSet(w, "Driver", kLevelCount, true);
  s.workers = inactiveSet(w, "Worker", kLevelCount, true);
  s.pumps = inactiveSet(w, "Pump", 6);
  for (int p = 0; p < 4; ++p) s.refuelProps[p] = inactiveSet(w, "Prop" + std::to_string(p) + "_", 8);
  // Two trucks, so the truck number given to LevelTest must be 0 or 1.
  for (int i = 0; i < 2; ++i) s.trucks.push_back(buildTruck(w, s, i));

  SceneObject& managerObject = w.create("RunManager");
  if (isCity(s)) {
    for (int i = 0; i < 2; ++i) {
      SceneObject& car = w.create("Car" + std::to_string(i));
      car.add<PathMover>();
      s.traffic.push_back(&car);
    }
    // The scene's manager pointer is set only after add returns, so the configuring lambda must
    // use m and not s.manager.
    s.manager = &managerObject.add<GameManager>([&](GameManager& m) {
      fillRunManager(m, s);
      m.Level56items = refs(s.refuelProps[3]);
      m.Traffic = refs(s.traffic);
    });
  } else {
    s.pesMode = inactiveSet(w, "Pes", 3);
    s.manager = &managerObject.add<OffroadGameManager>([&](OffroadGameManager& m) {
      fillRunManager(m, s);
      m.Level58items = refs(s.refuelProps[3]);
      m.PesMode = refs(s.pesMode);
    });
  }
}

// Runs a level of the environment with the given truck, up to the end of
// its first frame.
class LevelTest {
 public:
  LevelTest(Environment env, int level, int truck = 0) : rt(gameOptions()) {
    // Both are static and outlive a test, so they are set for every LevelTest, and before the
    // scene that depends on them is loaded.
    MainMenu::levelNo = level;
    MainMenu::Carnum = truck;
    rt.scenes().addBuilder("MainMenu", [](World& w) { w.create("Menu"); });
    // A restart builds the scene afresh.
    loadBuilt(rt, env == Environment::City ? "GamePlay" : "GamePlayOffroad", [this, env](World& w) {
      // Without this reset a restart would append to the old lists: 120 levels, the first 60 of
      // them from the previous build. The lambda writes through this, so a LevelTest must stay
      // where it was constructed.
      scene = LevelScene{};
      scene.env = env;
      buildLevelScene(w, scene);
    });
    rt.step();
  }

  [[nodiscard]] LevelRunManager& manager() const { return *scene.manager; }
  // Dereferences without a check, as does mission below, so both need a run manager that has
  // already chosen its truck.
  [[nodiscard]] SceneObject& truck() const { return *manager().ActiveTruck; }
  [[nodiscard]] TruckMission& mission() const { return *manager().missionOn(truck()); }
  [[nodiscard]] MemoryStore& store() { return dynamic_cast<MemoryStore&>(rt.settings()); }
  [[nodiscard]] int diagnostics() {
    int n = 0;
    for (const LogLine& line : rt.log().lines()) n += line.level == LogLine::Level::Diagnostic;
    return n;
  }
  // Whether a log line contains the text.
  [[nodiscard]] bool logged(const std::string& part) {
    for (const LogLine& line : rt.log().lines())
      if (line.text.find(part) != std::string::npos) return true;
    return false;
  }
  void press(const std::string& button) { manager().GameManagerUIFunc(button); }

  // A tagged trigger volume the truck drives into.
  SceneObject& volume(const std::string& tag) {
    SceneObject* v = nullptr;
    // The volume gets no position, because enter reports the contact itself. Each call creates
    // another volume.
    rt.world().build([&] {
      v = &rt.world().create(tag + "Volume");
      v->setTag(tag);
      v->add<BoxCollider>().isTrigger = true;
    });
    return *v;
  }
  // The frame stepped here belongs to the entry. Tests count from the next one, so a step due
  // after one second shows on the 60th frame after this returns.
  void enter(SceneObject& v) {
    rt.beginTrigger(truck(), v);
    rt.step();
  }
  void leave(SceneObject& v) {
    rt.endTrigger(truck(), v);
    rt.step();
  }
  // Frames stepped until the condition holds, or -1 after `limit` frames.
  int framesUntil(const std::function<bool()>& done, int limit = 3000) {
    // Steps before it checks, so a condition that already holds gives 1 and not 0.
    for (int n = 1; n <= limit; ++n) {
      rt.step();
      if (done()) return n;
    }
    return -1;
  }

  Runtime rt;
  LevelScene scene;
};

}  // namespace hauler::test
