/*
 * Builds a complete city level from code and wires its objects together by reference. build() lays
 * down sound, road and the per-level content first, then creates the run manager's object empty so
 * that the Ok button can point at it. The trucks follow, and the GameManager component goes on
 * last, when the levels and trucks handed to it exist. Levels, trucks, figures and the other
 * panels start inactive; the instruction panel, the drive camera and the drive canvas start
 * active.
 */
#include "bot/practice_level.h"

#include <string>
#include <vector>

#include "actors/Trailler_Attach.h"
#include "bot/truck_rig.h"
#include "missions/CheckPointManager.h"
#include "missions/GameManager.h"
#include "missions/MyPathManager.h"
#include "platform/animation.h"
#include "platform/audio.h"
#include "platform/physics.h"
#include "platform/rendering.h"
#include "platform/ui.h"
#include "platform/world.h"
#include "services/CollVoices.h"
#include "services/audioManager.h"

namespace hauler {

namespace {

// Level numbers run from 0 to 59. The per-level lists below are sized by this, so a level number
// can index each of them.
constexpr int kLevels = 60;
constexpr int kTruckItems = 20;  // SmallTruckItems and MainItem, as the game's trucks carry

struct Marker {
  const char* tag;
  Vec3 position;
  Vec3 size;
};

// One level's route markers, in the order route guidance shows them: up the
// road, into the hitching area (left once the trailer is on), a right-hand
// curve, the finish.
constexpr Vec3 kGateSize{12, 4, 3};
// volume() never turns a box, so each gate stays 12 wide in x and 3 deep in z. On the last leg,
// driven along x, the truck meets the narrow side: Finish covers x 94 to 106 but only z 153.5 to
// 156.5. PC1 covers z 77 to 113, which takes in the loose trailer at 97 to 103.
constexpr Marker kRoute[] = {
    {"CheckPoint", {0, 1.5f, 30}, kGateSize},   {"CheckPoint", {0, 1.5f, 60}, kGateSize},
    {"PC1", {0, 2, 95}, {16, 4, 36}},           {"CheckPoint", {6, 1.5f, 132}, kGateSize},
    {"CheckPoint", {25, 1.5f, 150}, kGateSize}, {"CheckPoint", {50, 1.5f, 155}, kGateSize},
    {"CheckPoint", {75, 1.5f, 155}, kGateSize}, {"Finish", {100, 1.5f, 155}, kGateSize},
};
constexpr Vec3 kGate{0, 1.5f, 45};
constexpr Vec3 kLooseTrailer{0, 1.5f, 100};
// Spans z 116.5 to 119.5, after the hitching area ends at 113 and before the first curve marker
// starts at 130.5.
constexpr Vec3 kTurnAnnouncement{0, 1.5f, 118};

SceneObject& inactive(World& w, const std::string& name, SceneObject* parent = nullptr) {
  SceneObject& o = w.create(name, parent);
  o.setActive(false);
  return o;
}

std::vector<Ref<SceneObject>> inactiveSet(World& w, const std::string& prefix, int count, bool animated) {
  std::vector<Ref<SceneObject>> out;
  for (int i = 0; i < count; ++i) {
    SceneObject& o = inactive(w, prefix + std::to_string(i));
    if (animated) o.add<AnimParams>();
    out.emplace_back(&o);
  }
  return out;
}

// Makes a tagged trigger box: a truck passes through it and only contact events come of it. The
// size is the full extent, centred on the position.
SceneObject& volume(World& w, const std::string& name, const char* tag, Vec3 position, Vec3 size,
                    SceneObject* parent = nullptr) {
  SceneObject& v = w.create(name, parent);
  v.setTag(tag);
  v.setPosition(position);
  v.add<BoxCollider>([&](BoxCollider& b) {
    b.isTrigger = true;
    b.size = size;
  });
  return v;
}

std::vector<SoundClip> clips(const std::string& prefix, int count) {
  std::vector<SoundClip> out;
  for (int i = 0; i < count; ++i) out.push_back(SoundClip{prefix + std::to_string(i), "", 3, false});
  return out;
}

void buildSound(World& w) {
  SceneObject& audio = w.create("Audio");
  audio.add<SoundPlayer>();
  audio.add<audioManager>([](audioManager& a) {
    a.SmallTruck = clips("Small", 4);
    a.BigTruck = clips("Big", 4);
  });
  SceneObject& voices = w.create("Voices");
  voices.add<SoundPlayer>();
  voices.add<CollVoices>([](CollVoices& v) { v.cli = clips("Voice", 6); });
}

// The truck's own trailer or tank: a solid child behind the cab, shown by
// the game when hitched, when it joins the truck's body.
SceneObject& ownCargoCarrier(World& w, const char* name, SceneObject& truck, float chassisLength) {
  SceneObject& c = inactive(w, name, &truck);
  // Half the chassis plus 4.3 leaves a gap of 0.3 behind the chassis: for a small truck the centre
  // is at -7.05, the box's front face at -3.05 and the chassis ends at -2.75.
  c.setLocalPosition({0, 0, -(chassisLength * 0.5f + 4.3f)});
  c.add<BoxCollider>([](BoxCollider& b) {
    b.size = {2.4f, 2.2f, 8};
    b.center = {0, 2.4f, 0};
  });
  return c;
}

SceneObject& buildMissionTruck(World& w, int number) {
  // Three trucks per class in number order: 0 to 2 give Small, 3 to 5 Big, 6 to 8 Tanker. Higher
  // numbers have no class.
  const TruckClass c = static_cast<TruckClass>(number / 3);
  SceneObject& truck = buildTruck(w, "Truck" + std::to_string(number), c, {0, 0, 0});
  // All the trucks are built at the origin, inside one another, so they must be inactive before
  // physics runs.
  truck.setActive(false);
  w.create("All Audio Sources", &truck);
  const float length = truckClassData(c).chassisSize.z;
  SceneObject& trailer = ownCargoCarrier(w, "OwnTrailer", truck, length);
  SceneObject& tank = ownCargoCarrier(w, "OwnTank", truck, length);
  truck.add<CheckPointManager>([&](CheckPointManager& m) {
    m.Trailer = {Ref<SceneObject>(&trailer), Ref<SceneObject>(&tank)};
    for (int i = 0; i < kTruckItems; ++i) {
      m.SmallTruckItems.emplace_back(&inactive(w, "Cargo" + std::to_string(i), &truck));
      // Loads hang under the trailer and cargo under the truck, so a load can show only while the
      // trailer is active as well.
      m.MainItem.emplace_back(&inactive(w, "Load" + std::to_string(i), &trailer));
    }
    m.GateKeeper.resize(kLevels);  // no level of the practice road has a gate keeper
  });
  truck.add<Trailler_Attach>([&](Trailler_Attach& h) {
    h.Trailer = &trailer;
    h.OilTanker = &tank;
  });
  return truck;
}

void buildRoad(World& w) {
  SceneObject& ground = w.create("Ground");
  ground.setTag("Ground");
  // With a height of 1, this puts the top face at y 0, where the trucks stand.
  ground.setPosition({0, -0.5f, 0});
  ground.add<BoxCollider>([](BoxCollider& b) { b.size = {600, 1, 600}; });
  SceneObject& gate = volume(w, "Gate", "OpenGate", kGate, kGateSize);
  // The leaves carry no colliders and the gate is a trigger, so a closed gate never stops a truck.
  for (const char* leaf : {"LeafLeft", "LeafRight"}) w.create(leaf, &gate).add<AnimParams>();
  volume(w, "LooseTrailer", "Pick1", kLooseTrailer, {4, 3, 6});
  volume(w, "TurnRight", "Right", kTurnAnnouncement, kGateSize);
  // Posts beside the road, clear of the route.
  for (int i = 0; i < 6; ++i) {
    SceneObject& post = w.create("Post" + std::to_string(i));
    post.setPosition({-9, 1, 15.0f * static_cast<float>(i)});
    post.add<BoxCollider>([](BoxCollider& b) { b.size = {1, 2, 1}; });
  }
}

// Each level's content holds its start point and its marker chain, all
// alike; the markers show once the run manager activates the level.
struct LevelContent {
  std::vector<Ref<SceneObject>> levels;
  std::vector<Ref<SceneObject>> markerGroups;
};

LevelContent buildLevels(World& w) {
  LevelContent out;
  for (int i = 0; i < kLevels; ++i) {
    SceneObject& level = inactive(w, "Level" + std::to_string(i));
    w.create("Start", &level).setTag("StartingPoint");
    SceneObject& group = w.create("Markers", &level);
    int index = 0;
    // volume() leaves each marker active; the inactive level above keeps it out of the scene.
    for (const Marker& m : kRoute) volume(w, "Marker" + std::to_string(index++), m.tag, m.position, m.size, &group);
    out.levels.emplace_back(&level);
    out.markerGroups.emplace_back(&group);
  }
  return out;
}

}  // namespace

void PracticeLevel::build(World& w) {
  buildSound(w);
  buildRoad(w);
  LevelContent levels = buildLevels(w);
  // Takes only the marker groups; levels.levels stays intact for GameManager below.
  w.create("Route").add<MyPathManager>([&](MyPathManager& p) { p.CheckPointManage = std::move(levels.markerGroups); });
  SceneObject& managerObject = w.create("RunManager");
  SceneObject& instruction = w.create("InstructionPanel");
  w.create("Ok", &instruction).add<ButtonWidget>([&](ButtonWidget& b) {
    // The component is named by text, so the button can be wired before GameManager is added
    // below.
    b.onClick = {Ref<SceneObject>(&managerObject), "GameManager", "GameManagerUIFunc", {ArgKind::Text, 0, "Ok"}};
  });
  SceneObject& hud = w.create("DriveCanvas");
  SceneObject& driveCam = w.create("DriveCam");
  driveCam.add<Camera>();
  std::vector<Ref<SceneObject>> trucks;
  for (int t = 0; t < kTrucks; ++t) trucks.emplace_back(&buildMissionTruck(w, t));

  managerObject.add<GameManager>([&](GameManager& m) {
    m.Env = &inactive(w, "Env");
    m.Levels = std::move(levels.levels);
    m.Trucks = std::move(trucks);
    m.Animal1 = &inactive(w, "Animal");
    m.CompletePanal = &inactive(w, "CompletePanel");
    m.FailPanal = &inactive(w, "FailPanel");
    m.PausePanal = &inactive(w, "PausePanel");
    m.InstructionPanal = &instruction;
    m.SceneFlickerPanal = &inactive(w, "Cover");
    m.DriveCam = &driveCam;
    m.DriveCanvas = &hud;
    m.Cams = inactiveSet(w, "Cam", kLevels, false);
    m.TruckDriver = inactiveSet(w, "Driver", kLevels, true);
    m.Worker = inactiveSet(w, "Worker", kLevels, true);
    m.Inst = &w.create("InstText", &hud).add<TextLabel>();
    m.Damage = &w.create("DamageText", &hud).add<TextLabel>();
    m.m_timerLabel = &w.create("Timer", &hud).add<TextLabel>();
    for (int i = 0; i < kLevels; ++i) {
      m.Instruction.push_back("Follow the markers, hitch the trailer and drive to the finish");
      m.s_minutes.push_back(2);
      m.s_second.push_back(30);
    }
  });
}

}  // namespace hauler
