#include "actors/DriverWalk.h"

#include "missions/GameManagerParking.h"
#include "platform/vehicle.h"

namespace hauler {

void DriverWalk::describe(TypeBuilder<DriverWalk>& t) {
  t.field("walker", &DriverWalk::walker)
      .field("hint", &DriverWalk::hint)
      .field("driveHud", &DriverWalk::driveHud)
      .field("reach", &DriverWalk::reach);
}

// Set up on the first frame's every-frame pass, once the run manager has
// opened the level and placed the truck on its first frame.
void DriverWalk::onFrame() {
  if (!started_) {
    started_ = true;
    start();
    return;
  }
  if (!walking_) return;
  SceneObject* body = walker.get();
  if (!body) return;
  Vec3 gap = door() - body->position();
  gap.y = 0;
  if (gap.length() <= reach) board();
}

SceneObject* DriverWalk::truck() const {
  GameManagerParking* manager = GameManagerParking::instance.get();
  return manager ? manager->ActiveTruck.get() : nullptr;
}

Vec3 DriverWalk::door() const {
  SceneObject* t = truck();
  if (!t) return {};
  const SceneObject* cab = t->findChild("CabDoor");
  return cab ? cab->position() : t->position();
}

void DriverWalk::start() {
  const SceneObject* from = world().findNamed("WalkStart");
  if (!from) return;
  SceneObject* body = require(walker, "walker");
  if (!body || !truck()) return;
  if (!truck()->findChild("CabDoor")) diagnostic("", "the active truck has no CabDoor child");
  // The start point is on the ground; the body's origin is its middle.
  body->setPosition(from->position() + Vec3{0, 1, 0});
  body->setActive(true);
  walking_ = true;
  setDriving(false);
}

void DriverWalk::board() {
  walking_ = false;
  if (SceneObject* body = walker.get()) body->setActive(false);
  // The walk held the pointer at the window's centre.
  input().setPointerLocked(false);
  input().setPointerVisible(true);
  setDriving(true);
}

void DriverWalk::setDriving(bool driving) const {
  if (SceneObject* t = truck())
    if (auto* controller = t->get<VehicleDriveController>()) controller->setEnabled(driving);
  if (GameManagerParking* manager = GameManagerParking::instance.get())
    if (SceneObject* cam = manager->DriveCam.get()) cam->setActive(driving);
  if (SceneObject* hud = require(driveHud, "driveHud")) hud->setActive(driving);
  if (SceneObject* h = require(hint, "hint")) h->setActive(!driving);
}

}  // namespace hauler
