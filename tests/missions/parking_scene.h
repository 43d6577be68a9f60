/*
 * Builds a parking level in code for tests to run. buildParkingScene creates the sounds, panels,
 * level groups, trucks, obstacles and finish area, recording them in a ParkingScene as it goes,
 * and creates the manager last because it is handed copies of those pointers. The caller passes an
 * empty ParkingScene, since the lists are appended to. hasDiagnostic then lets a test ask whether
 * faulty scene data was reported.
 */
#pragma once
// A parking level scene built in code: the run manager with its panels,
// level groups that each hold their own start point, trucks with their
// TruckController, obstacles and a finish area. Shared by the parking run
// manager's tests and the truck's.

#include <functional>
#include <string>
#include <vector>

#include "actors/TruckController.h"
#include "engine/runtime.h"
#include "missions/GameManagerParking.h"
#include "platform/audio.h"
#include "platform/physics.h"
#include "platform/rendering.h"
#include "platform/vehicle.h"
#include "services/audioManager.h"

namespace hauler::test {

// Holds plain pointers to objects that the world creates; it does not own them.
struct ParkingScene {
  GameManagerParking* manager = nullptr;
  SceneObject *env = nullptr, *floor = nullptr, *complete = nullptr, *fail = nullptr, *pause = nullptr;
  SceneObject *handBrake = nullptr, *driveCam = nullptr, *finCam = nullptr, *spark = nullptr;
  std::vector<SceneObject*> levels, trucks, obstacles;
  SceneObject* finish = nullptr;
};

// All floor materials share one opaque grey, so only the name tells them apart.
inline Material floorMaterial(const std::string& name) { return Material{name, Color{0.5f, 0.5f, 0.5f, 1}, ""}; }

// Level group i holds a start point at (i, 0, 2 i) turned by i degrees.
inline void buildParkingScene(World& w, ParkingScene& s, int levelCount = 40, int truckCount = 2) {
  SceneObject& audio = w.create("Audio");
  audio.add<SoundPlayer>();
  audio.add<audioManager>([](audioManager& a) {
    for (int i = 0; i < 4; ++i) {
      a.SmallTruck.push_back(SoundClip{"Small" + std::to_string(i), "", 1, false});
      a.BigTruck.push_back(SoundClip{"Big" + std::to_string(i), "", 1, false});
    }
  });
  auto inactive = [&w](const std::string& name, SceneObject* parent = nullptr) {
    SceneObject& o = w.create(name, parent);
    o.setActive(false);
    return &o;
  };
  s.env = inactive("Env");
  s.floor = &w.create("Floor");
  s.floor->add<MeshRenderer>();
  s.complete = inactive("LevelComplete");
  s.fail = inactive("LevelFail");
  s.pause = inactive("LevelPause");
  s.handBrake = &w.create("HandBrake");
  s.handBrake->add<PedalButton>().pedal = Pedal::HandBrake;
  s.driveCam = &w.create("DriveCam");
  s.finCam = inactive("FinCam");
  s.spark = inactive("Spark");
  // Smaller counts give shorter lists, so a test can ask for a scene with few levels or trucks.
  for (int i = 0; i < levelCount; ++i) {
    SceneObject* level = inactive("Level" + std::to_string(i));
    SceneObject& start = w.create("Start", level);
    start.setTag("StartingPoint");
    // Level 3 starts at (3, 0, 6), turned by 3 degrees. Since x and z differ from level 1 on,
    // swapped axes would show; level 0 sits at the origin and cannot reveal them.
    start.setLocalPosition({static_cast<float>(i), 0, 2.0f * static_cast<float>(i)});
    start.setLocalEuler({0, static_cast<float>(i), 0});
    s.levels.push_back(level);
  }
  for (int i = 0; i < truckCount; ++i) {
    SceneObject* truck = inactive("Truck" + std::to_string(i));
    truck->setTag("Player");
    truck->add<PhysicsBody>();
    truck->add<BoxCollider>();
    // Must be added before the TruckController, whose configuring lambda looks this player up for
    // its hit sound.
    truck->add<SoundPlayer>().clip = SoundClip{"Hit", "", 1, false};
    truck->add<TruckController>([&](TruckController& c) {
      c.hitSound = truck->get<SoundPlayer>();
      // The spark and the finish camera are shared by all the trucks, so both must exist before
      // this loop.
      c.sp = s.spark;
      c.FinCam = s.finCam;
    });
    s.trucks.push_back(truck);
  }
  for (int i = 0; i < 2; ++i) {
    SceneObject& obstacle = w.create("Cone" + std::to_string(i));
    obstacle.setTag("obstacles");
    // Puts the cones at (0, 0, 5) and (10, 0, 5).
    obstacle.setPosition({10.0f * static_cast<float>(i), 0, 5});
    obstacle.add<BoxCollider>();
    // The renderer sits on a child, so code that starts from the tagged cone has to look below it.
    w.create("Body", &obstacle).add<MeshRenderer>();
    s.obstacles.push_back(&obstacle);
  }
  s.finish = &w.create("Finish");
  s.finish->setTag("Finish");
  s.finish->add<BoxCollider>().isTrigger = true;
  // Creation order gives the finish its child order: Area, Marker1, Marker2. Only the markers
  // start switched off.
  w.create("Area", s.finish);
  inactive("Marker1", s.finish);
  inactive("Marker2", s.finish);

  SceneObject& managerObject = w.create("Manager");
  s.manager = &managerObject.add<GameManagerParking>([&](GameManagerParking& m) {
    m.Env = s.env;
    m.Floor = s.floor;
    for (SceneObject* l : s.levels) m.Levels.push_back(l);
    for (SceneObject* t : s.trucks) m.Truck.push_back(t);
    // One entry only, so index 0 is the sole valid floor material.
    m.M1 = {floorMaterial("Asphalt")};
    m.LevelComplete = s.complete;
    m.LevelFail = s.fail;
    m.LevelPause = s.pause;
    m.handBrake = s.handBrake;
    m.DriveCam = s.driveCam;
  });
}

// Whether the log holds an authored-data diagnostic containing the text.
inline bool hasDiagnostic(const DebugLog& log, const std::string& text) {
  // Level and text must match on the same line; the text in an ordinary log line does not count.
  for (const LogLine& l : log.lines())
    if (l.level == LogLine::Level::Diagnostic && l.text.find(text) != std::string::npos) return true;
  return false;
}

}  // namespace hauler::test
