/*
 * Runs one parking level from its first frame to its outcome. The first frame takes the level and
 * truck numbers from MainMenu, activates the level, puts the truck on its start point and plays a
 * cue. After that the run only reacts: panel buttons arrive by name, and LevelComp or LevelFailed
 * closes the run once. isComp and isFail are the shared state that keeps the two outcomes apart.
 */
#include "missions/GameManagerParking.h"

#include <array>
#include <string_view>

#include "menus/MainMenu.h"
#include "platform/audio.h"
#include "platform/rendering.h"
#include "platform/vehicle.h"
#include "services/LevelRecords.h"
#include "services/audioManager.h"
#include "services/save_keys.h"

namespace hauler {

namespace {

// Completing a level pays this much "Cash".
constexpr std::int32_t kCompletionReward = 750;

// Parking levels with a spoken instruction; the cue goes by level modulo 4.
constexpr std::int32_t kCuedLevels = 40;
constexpr std::array<void (audioManager::*)(), 4> kCues = {&audioManager::Mode1S1, &audioManager::Mode1S2,
                                                           &audioManager::Mode1S3, &audioManager::Mode1S4};

// "Next" sets the next-level flag of the finished level's band.
struct NextBand {
  std::int32_t first, last;
  std::string_view key;
};
constexpr std::array<NextBand, 2> kNextBands = {{{0, 19, "IsNext"}, {20, 39, "IsNext1"}}};

}  // namespace

// ActiveTruck, Levelno, Carno, obstacleHits and the outcome flags are not registered, because they
// get their values while the level runs.
void GameManagerParking::describe(TypeBuilder<GameManagerParking>& t) {
  t.field("Env", &GameManagerParking::Env)
      .field("Floor", &GameManagerParking::Floor)
      .field("Levels", &GameManagerParking::Levels)
      .field("Truck", &GameManagerParking::Truck)
      .field("M1", &GameManagerParking::M1)
      .field("LevelComplete", &GameManagerParking::LevelComplete)
      .field("LevelFail", &GameManagerParking::LevelFail)
      .field("LevelPause", &GameManagerParking::LevelPause)
      .field("handBrake", &GameManagerParking::handBrake)
      .field("DriveCam", &GameManagerParking::DriveCam)
      .method("GameManagerUIFunc", &GameManagerParking::GameManagerUIFunc)
      .method("LevelComp", &GameManagerParking::LevelComp)
      .method("LevelFailed", &GameManagerParking::LevelFailed)
      .method("HandBrakePressing", &GameManagerParking::HandBrakePressing)
      .method("HandBrakeStopPressing", &GameManagerParking::HandBrakeStopPressing);
}

void GameManagerParking::onFirstFrame() {
  // "Restart" and "Menu" load a scene without undoing a pause, so the time scale and the audio are
  // put back here before the level starts.
  clock().setTimeScale(1);
  world().audio().setPaused(false);
  if (!instance) instance = this;
  // LevelComp subtracts this from the same scaled clock, so both readings must come from
  // scaledNow().
  startedAt_ = clock().scaledNow();
  Levelno = MainMenu::levelNo;
  Carno = MainMenu::Carnum;
  if (SceneObject* env = require(Env, "Env")) env->setActive(true);
  chooseFloor();
  if (SceneObject* level = elementRef(Levels, Levelno, "Levels")) level->setActive(true);
  placeTruck();
  playCue();
}

void GameManagerParking::chooseFloor() {
  SceneObject* floor = require(Floor, "Floor");
  if (!floor) return;
  auto* surface = floor->get<MeshRenderer>();
  if (!surface) {
    diagnostic("Floor", "has no MeshRenderer");
    return;
  }
  if (M1.empty()) {
    diagnostic("M1", "holds no floor material");
    return;
  }
  // The empty check above guarantees at least one material. The index is valid only because
  // range() leaves out its upper bound.
  surface->setMaterial(M1[static_cast<std::size_t>(random().range(0, static_cast<int>(M1.size())))]);
}

void GameManagerParking::placeTruck() {
  SceneObject* truck = elementRef(Truck, Carno, "Truck");
  if (!truck) return;
  // Set before the start point is looked up, so a level without one still has its active truck,
  // left where the scene put it.
  ActiveTruck = truck;
  truck->setActive(true);
  // Searched after the level group is active, so its own start point is found.
  TruckStartPosition = world().findWithTag("StartingPoint");
  SceneObject* start = TruckStartPosition.get();
  if (!start) {
    diagnostic("TruckStartPosition", "no active object is tagged StartingPoint");
    return;
  }
  truck->setLocalPosition(start->position());
  truck->setLocalEuler(start->localEuler());
}

void GameManagerParking::playCue() const {
  // Levels 0 to 39 have a cue: level 6 gives 6 % 4 = 2 and plays Mode1S3. Turning negative levels
  // away also keeps the remainder from being a negative index.
  if (Levelno < 0 || Levelno >= kCuedLevels) return;
  audioManager* cues = audioManager::inst.get();
  if (!cues) {
    diagnostic("", "no audioManager is live to play the level's cue");
    return;
  }
  (cues->*kCues[static_cast<std::size_t>(Levelno % 4)])();
}

void GameManagerParking::GameManagerUIFunc(const std::string& Btn_name) {
  if (Btn_name == "Restart") {
    world().loadScene(world().activeSceneName());
  } else if (Btn_name == "Menu") {
    world().loadScene(0);
  } else if (Btn_name == "Pause") {
    world().audio().setPaused(true);
    if (SceneObject* panel = require(LevelPause, "LevelPause")) panel->setActive(true);
    // The truck and the world stop behind the pause panel.
    clock().setTimeScale(0);
  } else if (Btn_name == "Resume") {
    world().audio().setPaused(false);
    if (SceneObject* panel = require(LevelPause, "LevelPause")) panel->setActive(false);
    clock().setTimeScale(1);
  } else if (Btn_name == "Next") {
    next();
  }
}

void GameManagerParking::next() {
  const std::int32_t level = MainMenu::levelNo;
  // Level 25 misses the first band, falls in 20 to 39 and sets "IsNext1". The flag is saved before
  // the menu scene is loaded. A level outside both bands sets nothing and stays in this scene.
  for (const NextBand& band : kNextBands) {
    if (level < band.first || level > band.last) continue;
    settings().set(band.key, 1);
    settings().save();
    world().loadScene("MainMenu");
    return;
  }
}

void GameManagerParking::LevelComp() {
  // Paid once, by the call that completes the level; a failed level pays nothing.
  if (isComp || isFail) return;
  addToCount(settings(), "Cash", kCompletionReward);
  // Must come before the panel is activated, because CompletionStars reads LevelRecords::last as
  // soon as it is enabled. The stars count the obstacle hits up to this moment.
  LevelRecords::record(settings(), LevelEnv::Parking, Levelno, LevelRecords::starsForHits(obstacleHits),
                       ticksToSeconds(clock().scaledNow() - startedAt_));
  world().audio().setPaused(true);
  if (SceneObject* panel = require(LevelComplete, "LevelComplete")) panel->setActive(true);
  isComp = true;
}

void GameManagerParking::LevelFailed() {
  // The first outcome stands: a failure reported after completion changes nothing.
  if (isComp || isFail) return;
  world().audio().setPaused(true);
  if (SceneObject* panel = require(LevelFail, "LevelFail")) panel->setActive(true);
  isFail = true;
}

void GameManagerParking::HandBrakePressing() { setHandBrake(true); }

void GameManagerParking::HandBrakeStopPressing() { setHandBrake(false); }

// Both hand brake handlers end here. The brake has no state of its own in this class; the press is
// written straight into the button's PedalButton.
void GameManagerParking::setHandBrake(bool pressing) {
  SceneObject* button = require(handBrake, "handBrake");
  if (!button) return;
  auto* pedal = button->get<PedalButton>();
  if (!pedal) {
    diagnostic("handBrake", "has no PedalButton");
    return;
  }
  pedal->pressing = pressing;
}

}  // namespace hauler
