/*
 * Turns the tag of whatever the truck touches into an action. Gates, route steps and turn voices
 * are handled at once, while fuel stops and the finish start a timed sequence. Those sequences
 * freeze the truck, cover the screen, rearrange the scene behind the cover and uncover it; they
 * then end the level through LevelComp or, in PetrolPump2, give the truck back to the player. The
 * steps share their state through the run manager that the subclass supplies and through the
 * camera pose saved here.
 */
#include "missions/TruckMission.h"

#include <cmath>

#include "missions/MyPathManager.h"
#include "missions/TruckMov.h"
#include "platform/physics.h"
#include "platform/vehicle.h"
#include "services/CollVoices.h"

namespace hauler {

namespace {

constexpr float kHitchedCameraDistance = 35;
constexpr float kHitchedCameraHeight = 8;
// The level camera lent to a pump stop: metres right of, ahead of and above the truck.
constexpr float kStopCameraSide = 9;
constexpr float kStopCameraAhead = 10;
constexpr float kStopCameraHeight = 5;

}  // namespace

void TruckMission::onFirstFrame() {
  claimInstance();
  // While this is false, leaving a "PC1" volume does nothing.
  Tdone = false;
}

void TruckMission::CCCam() { setHitchedCamera(); }

void TruckMission::setHitchedCamera() {
  // The settings are read from this component's own object, so it has to sit on the truck that
  // carries the chase camera's configuration.
  ChaseCameraConfig* camera = object().get<ChaseCameraConfig>();
  if (!camera) {
    diagnostic("ChaseCameraConfig", "the truck '" + object().name() + "' has no ChaseCameraConfig");
    return;
  }
  camera->distance = kHitchedCameraDistance;
  camera->height = kHitchedCameraHeight;
  camera->apply();
}

LevelRunManager* TruckMission::requireRunManager() const {
  LevelRunManager* r = runManager();
  if (!r) diagnostic("instance", "no run manager is live");
  return r;
}

// ---- Contacts ----

void TruckMission::onTriggerBegin(SceneObject& other) {
  const std::string& tag = other.tag();
  if (tag == "OpenGate") {
    openGate(other, true);
    saluteGateKeeper();
  } else if (tag == "CheckPoint") {
    advanceRoute();
  } else if (tag == "Finish") {
    startSequence(StartingLevelFinish());
  } else if (tag == "F1") {
    startSequence(Fuelling());
    // Switched off so that driving over the same volume again cannot start a second sequence while
    // this one is still waiting.
    other.setActive(false);
  } else if (tag == "Finish2") {
    startSequence(PetrolPump());
    other.setActive(false);
  } else if (tag == "Fin") {
    startSequence(PetrolPump2());
    // The route moves on at once, without waiting for the sequence, because driving resumes after
    // this stop. The "F1", "Finish2" and "Finish3" stops end the level instead and leave the route
    // alone.
    advanceRoute();
  } else if (tag == "Finish3") {
    startSequence(refueling());
    other.setActive(false);
  } else if (tag == "Left" || tag == "Right" || tag == "ContinueStraight") {
    CollVoices* voices = CollVoices::Inst.get();
    if (!voices)
      diagnostic("CollVoices", "no CollVoices is live to announce the turn");
    else if (tag == "Left")
      voices->LeftVoiceOver();
    else if (tag == "Right")
      voices->RightVoiceOver();
    else
      voices->StraightVoiceOver();
    // Reached with or without a live CollVoices, so a turn volume is used up by its first contact
    // even if nothing was announced.
    other.setActive(false);
    if (tag == "ContinueStraight") continuedStraight();
  }
}

void TruckMission::onTriggerEnd(SceneObject& other) {
  if (other.compareTag("PC1")) {
    // leftHitchingArea clears Tdone, so of several exits from the volume only the first after a
    // hitch advances the route and widens the camera.
    if (Tdone) leftHitchingArea();
  } else if (other.compareTag("OpenGate")) {
    openGate(other, false);
  }
}

void TruckMission::onCollisionBegin(SceneObject& other) {
  const std::string& tag = other.tag();
  if (tag == "Death" || tag == "Die" || tag == "D1" || tag == "Pi1") struckAnimal(other);
}

void TruckMission::leftHitchingArea() {
  advanceRoute();
  setHitchedCamera();
  Tdone = false;
}

void TruckMission::openGate(SceneObject& gate, bool open) {
  // The two leaves are children 0 and 1 of the gate. Each is checked by itself, so a missing leaf
  // is reported and the other still moves.
  for (int i = 0; i < 2; ++i) {
    SceneObject* leaf = gate.child(i);
    AnimParams* anim = leaf ? leaf->get<AnimParams>() : nullptr;
    if (anim)
      anim->setBool("B", open);
    else
      diagnostic("OpenGate", "gate '" + gate.name() + "' has no animated leaf at child " + std::to_string(i));
  }
}

void TruckMission::saluteGateKeeper() {
  LevelRunManager* r = requireRunManager();
  if (!r) return;
  const Ref<SceneObject>* keeper = element(GateKeeper, r->Levelno, "GateKeeper");
  if (!keeper || !*keeper) return;  // a level may have no gate keeper
  if (AnimParams* anim = (*keeper)->get<AnimParams>())
    anim->setBool("Slute", true);
  else
    diagnostic("GateKeeper", "element " + std::to_string(r->Levelno) + " has no animation parameters");
}

void TruckMission::advanceRoute() {
  if (MyPathManager* route = MyPathManager::_instance.get())
    route->GoToNextCheckPoint();
  else
    diagnostic("MyPathManager", "no route guidance is live to advance");
}

AnimParams* TruckMission::figureAnimation(SceneObject& other) const {
  AnimParams* anim = other.get<AnimParams>();
  if (!anim) diagnostic("Die", "struck object '" + other.name() + "' has no animation parameters");
  return anim;
}

// ---- Sequences ----
// Each step reads the run manager afresh through its slot; a step without
// one is skipped with a diagnostic.

TimedSequence TruckMission::Fuelling() {
  if (auto* r = requireRunManager()) freezeTruck(*r);
  co_await waitSeconds(1);
  if (auto* r = requireRunManager()) coverScreen(*r, true);
  co_await waitSeconds(2);
  if (auto* r = requireRunManager()) {
    parkAtFuelPoint(*r);
    showLevelCamera(*r, true);
  }
  co_await waitSeconds(2);
  if (auto* r = requireRunManager()) coverScreen(*r, false);
  co_await waitSeconds(3);
  if (auto* r = requireRunManager()) r->LevelComp();
  co_await nextFrame();
}

// Same opening as Fuelling, but the truck stays where it stopped and a pump object is shown
// instead. The view opens at 5 s and the level completes at 11 s.
TimedSequence TruckMission::PetrolPump() {
  if (auto* r = requireRunManager()) freezeTruck(*r);
  co_await waitSeconds(1);
  if (auto* r = requireRunManager()) coverScreen(*r, true);
  co_await waitSeconds(2);
  if (auto* r = requireRunManager()) showPump(*r);
  co_await waitSeconds(2);
  if (auto* r = requireRunManager()) coverScreen(*r, false);
  co_await waitSeconds(6);
  if (auto* r = requireRunManager()) r->LevelComp();
  co_await nextFrame();
}

// The one stop that does not end the level: the view opens at 5 s, the chase camera returns at 7 s
// and the player drives again at 8 s.
TimedSequence TruckMission::PetrolPump2() {
  if (auto* r = requireRunManager()) freezeTruck(*r);
  co_await waitSeconds(1);
  if (auto* r = requireRunManager()) coverScreen(*r, true);
  co_await waitSeconds(2);
  if (auto* r = requireRunManager()) {
    levelTankStraight();
    // Lending comes before showing, so the camera's home pose is saved and the camera already
    // stands at the truck when its picture appears.
    lendLevelCamera(*r, true);
    showLevelCamera(*r, true);
  }
  co_await waitSeconds(2);
  if (auto* r = requireRunManager()) coverScreen(*r, false);
  co_await waitSeconds(2);
  if (auto* r = requireRunManager()) {
    // The reverse order of the lending: the chase camera takes over first, so the jump of the
    // level camera back to the finish is not seen.
    showLevelCamera(*r, false);
    lendLevelCamera(*r, false);
  }
  co_await waitSeconds(1);
  if (auto* r = requireRunManager()) handTruckBack(*r);
  co_await nextFrame();
}

// Two covered changes instead of one. The first, from 1 s to 5 s, parks the truck and shows prop
// 0; prop 1 then shows from 6 s to 12 s. The second, from 13 s to 17 s, passes the truck to its
// mover. The scripted drive starts at 17.5 s, prop 2 appears at 19 s, props 3 to 7 at 19.5 s, and
// the level completes at 22.5 s.
TimedSequence TruckMission::refueling() {
  if (auto* r = requireRunManager()) freezeTruck(*r);
  co_await waitSeconds(1);
  if (auto* r = requireRunManager()) coverScreen(*r, true);
  co_await waitSeconds(2);
  if (auto* r = requireRunManager()) {
    parkAtFuelPoint(*r);
    showLevelCamera(*r, true);
    showProp(*r, 0, true);
  }
  co_await waitSeconds(2);
  if (auto* r = requireRunManager()) coverScreen(*r, false);
  co_await waitSeconds(1);
  if (auto* r = requireRunManager()) showProp(*r, 1, true);
  co_await waitSeconds(6);
  if (auto* r = requireRunManager()) showProp(*r, 1, false);
  co_await waitSeconds(1);
  if (auto* r = requireRunManager()) coverScreen(*r, true);
  co_await waitSeconds(2);
  if (auto* r = requireRunManager()) {
    handTruckToMover(*r);
    showProp(*r, 0, false);
  }
  co_await waitSeconds(2);
  if (auto* r = requireRunManager()) coverScreen(*r, false);
  co_await waitSeconds(0.5);
  if (auto* r = requireRunManager()) startScriptedDrive(*r);
  co_await waitSeconds(1.5);
  if (auto* r = requireRunManager()) showProp(*r, 2, true);
  co_await waitSeconds(0.5);
  if (auto* r = requireRunManager())
    for (int i = 3; i <= 7; ++i) showProp(*r, i, true);
  co_await waitSeconds(3);
  if (auto* r = requireRunManager()) r->LevelComp();
  co_await nextFrame();
}

TimedSequence TruckMission::StartingLevelFinish() {
  if (auto* r = requireRunManager()) freezeTruck(*r);
  co_await waitSeconds(1);
  if (auto* r = requireRunManager()) coverScreen(*r, true);
  co_await waitSeconds(2);
  if (auto* r = requireRunManager()) showFinishFigures(*r);
  co_await waitSeconds(2);
  if (auto* r = requireRunManager()) {
    // The uncovering and the camera switch share one step with no wait between them, so the chase
    // view is not left showing in the meantime.
    coverScreen(*r, false);
    showLevelCamera(*r, true);
    startFinishTalk(*r);
  }
  co_await waitSeconds(3);
  if (auto* r = requireRunManager()) r->LevelComp();
  co_await nextFrame();
}

TimedSequence TruckMission::AnimalDeath() {
  co_await waitSeconds(2);
  if (auto* r = requireRunManager()) r->LevelFailed();
  co_await nextFrame();
}

// ---- Sequence steps ----

void TruckMission::freezeTruck(LevelRunManager& r) {
  // startTimer() returns a reference to the environment's own flag, so this assignment halts the
  // countdown itself, not a copy.
  r.startTimer() = false;
  // A kinematic body ignores forces and gravity, so the truck stays put and can be placed by
  // setting its position.
  setTruckKinematic(r, true);
  r.pauseTraffic();
  if (SceneObject* canvas = r.require(r.DriveCanvas, "DriveCanvas")) canvas->setActive(false);
}

void TruckMission::setTruckKinematic(LevelRunManager& r, bool kinematic) {
  SceneObject* truck = r.require(r.ActiveTruck, "ActiveTruck");
  if (!truck) return;
  if (PhysicsBody* body = truck->get<PhysicsBody>())
    body->setKinematic(kinematic);
  else
    diagnostic("PhysicsBody", "the truck '" + truck->name() + "' has no PhysicsBody");
}

void TruckMission::coverScreen(LevelRunManager& r, bool covered) {
  if (SceneObject* cover = r.require(r.SceneFlickerPanal, "SceneFlickerPanal")) cover->setActive(covered);
}

void TruckMission::showLevelCamera(LevelRunManager& r, bool shown) {
  SceneObject* camera = r.elementRef(r.Cams, r.Levelno, "Cams");
  SceneObject* chase = r.require(r.DriveCam, "DriveCam");
  // Switched on before the other is switched off, so a view always shows.
  if (shown) {
    if (camera) camera->setActive(true);
    if (chase) chase->setActive(false);
  } else {
    if (chase) chase->setActive(true);
    if (camera) camera->setActive(false);
  }
}

// The level's camera stands at the finish, far from a pump stop on the way:
// the stop borrows it, beside and ahead of the stopped truck looking back at
// it, and puts it back at the finish when driving resumes.
void TruckMission::lendLevelCamera(LevelRunManager& r, bool lent) {
  SceneObject* camera = r.elementRef(r.Cams, r.Levelno, "Cams");
  SceneObject* truck = r.require(r.ActiveTruck, "ActiveTruck");
  if (!camera || !truck) return;
  if (!lent) {
    camera->setLocalPosition(cameraHome_);
    camera->setLocalEuler(cameraHomeEuler_);
    return;
  }
  // The home pose is stored on every lend, so each lend needs its return before the next one; a
  // second lend in a row would store the pump stop's pose as home.
  cameraHome_ = camera->localPosition();
  cameraHomeEuler_ = camera->localEuler();
  const Vec3 at = truck->position() + truck->right() * kStopCameraSide + truck->forward() * kStopCameraAhead +
                  Vec3{0, kStopCameraHeight, 0};
  const Vec3 look = truck->position() - at;
  camera->setPosition(at);
  // Only the yaw is turned towards the truck; pitch and roll stay 0. With the truck at the origin
  // facing +z and +x on its right, the camera stands at (9, 5, 10), look is (-9, -5, -10), and
  // atan2(-9, -10) gives about -138 degrees.
  camera->setLocalEuler({0, std::atan2(look.x, look.z) * kRadToDeg, 0});
}

void TruckMission::parkAtFuelPoint(LevelRunManager& r) {
  // Looked up anew at every stop, replacing whatever the field held before.
  TruckFuelingPosition = world().findWithTag("FuelingPoint");
  if (!TruckFuelingPosition) {
    diagnostic("TruckFuelingPosition", "no active object is tagged \"FuelingPoint\"");
  } else if (SceneObject* truck = r.require(r.ActiveTruck, "ActiveTruck")) {
    truck->setLocalPosition(TruckFuelingPosition->position());
    truck->setLocalEuler(TruckFuelingPosition->localEuler());
  }
  // Outside the branches on purpose of order: the tank is straightened after the truck has its
  // final pose, and also when no fuel point was found.
  levelTankStraight();
}

void TruckMission::levelTankStraight() {
  // Zero local angles line the tank up with its parent, removing any angle it had when the truck
  // stopped.
  if (SceneObject* tank = elementRef(Trailer, 1, "Trailer")) tank->setLocalEuler({0, 0, 0});
}

void TruckMission::showPump(LevelRunManager& r) {
  levelTankStraight();
  // The same level can map to different elements: level 48 gives 2 in the city and 1 offroad.
  // Level 42 gives 0 in the city but -1 offroad, where no element is switched on.
  const std::int32_t pump = pumpElement(r.environment(), r.Levelno);
  if (pump >= 0)
    if (SceneObject* o = r.elementRef(r.C_2, pump, "C_2")) o->setActive(true);
  if (SceneObject* chase = r.require(r.DriveCam, "DriveCam")) chase->setActive(false);
}

void TruckMission::handTruckBack(LevelRunManager& r) {
  setTruckKinematic(r, false);
  if (SceneObject* canvas = r.require(r.DriveCanvas, "DriveCanvas")) canvas->setActive(true);
  // The countdown goes on from where the pump stop halted it.
  r.startTimer() = true;
}

void TruckMission::showFinishFigures(LevelRunManager& r) {
  // Shown while the screen is still covered; startFinishTalk sets them talking two seconds later,
  // once they can be seen.
  if (SceneObject* driver = r.elementRef(r.TruckDriver, r.Levelno, "TruckDriver")) driver->setActive(true);
  if (SceneObject* worker = r.elementRef(r.Worker, r.Levelno, "Worker")) worker->setActive(true);
}

void TruckMission::startFinishTalk(LevelRunManager& r) {
  const std::pair<const std::vector<Ref<SceneObject>>*, const char*> figures[] = {{&r.TruckDriver, "TruckDriver"},
                                                                                  {&r.Worker, "Worker"}};
  for (const auto& [array, field] : figures) {
    SceneObject* figure = r.elementRef(*array, r.Levelno, field);
    // A missing figure is passed over, so the other one still talks.
    if (!figure) continue;
    if (AnimParams* anim = figure->get<AnimParams>())
      anim->setBool("Talk", true);
    else
      r.diagnostic(field, "element " + std::to_string(r.Levelno) + " has no animation parameters");
  }
}

void TruckMission::showProp(LevelRunManager& r, int index, bool shown) {
  const LevelRunManager::RefuelScene scene = r.refuelScene(r.Levelno);
  if (!scene.props) return;  // not a refuelling level: only the covering and camera run
  if (SceneObject* prop = r.elementRef(*scene.props, index, scene.field)) prop->setActive(shown);
}

// On every level, refuelling or not: only the props and the scripted drive
// belong to the refuelling levels.
void TruckMission::handTruckToMover(LevelRunManager& r) {
  SceneObject* truck = r.require(r.ActiveTruck, "ActiveTruck");
  if (!truck) return;
  // The player's controller goes off before the mover comes on, so the two do not drive the truck
  // together. The body is still kinematic from freezeTruck, which keeps physics from contesting
  // the positions the mover sets.
  if (auto* drive = truck->get<VehicleDriveController>())
    drive->setEnabled(false);
  else
    diagnostic("VehicleDriveController", "the truck '" + truck->name() + "' has no VehicleDriveController");
  // With no channel raised, an enabled mover leaves the truck standing, so it waits out the
  // uncovering until startScriptedDrive.
  if (TruckMov* mover = requireMover(*truck)) mover->setEnabled(true);
}

void TruckMission::startScriptedDrive(LevelRunManager& r) {
  const LevelRunManager::RefuelScene scene = r.refuelScene(r.Levelno);
  if (!scene.drive) return;
  SceneObject* truck = r.require(r.ActiveTruck, "ActiveTruck");
  // scene.drive points to a TruckMov member function, so the level's scene data picks the call.
  // The MovMove methods only raise a flag; the movement follows frame by frame in
  // TruckMov::onFrame.
  if (TruckMov* mover = truck ? requireMover(*truck) : nullptr) (mover->*scene.drive)();
}

TruckMov* TruckMission::requireMover(SceneObject& truck) const {
  TruckMov* mover = truck.get<TruckMov>();
  if (!mover) diagnostic("TruckMov", "the truck '" + truck.name() + "' has no TruckMov");
  return mover;
}

}  // namespace hauler
