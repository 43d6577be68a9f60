/*
 * Handles two kinds of contact for a parking truck. Striking an obstacle gives feedback, raises
 * the manager's hit count and uses up one of the allowed hits. Entering a "Finish" trigger keeps
 * that area in temp, through which showFinish finds it after the wait, and starts the sequence
 * that ends in LevelComp.
 */
#include "actors/TruckController.h"

#include "missions/GameManagerParking.h"
#include "platform/physics.h"
#include "platform/rendering.h"

namespace hauler {

namespace {

constexpr Color kStruckColour{1, 0, 0, 1};
// The hit effect appears this far above the struck obstacle.
constexpr float kEffectHeight = 1.5f;

}  // namespace

void TruckController::describe(TypeBuilder<TruckController>& t) {
  t.field("hitSound", &TruckController::hitSound)
      .field("sp", &TruckController::sp)
      .field("hit", &TruckController::hit)
      .field("FinCam", &TruckController::FinCam)
      .field("temp", &TruckController::temp);
}

void TruckController::onCollisionBegin(SceneObject& other) {
  if (!other.compareTag("obstacles")) return;
  feedback(other);
  if (GameManagerParking* manager = GameManagerParking::instance.get()) ++manager->obstacleHits;
  // Only the hit that uses up the allowance fails; an allowance of 0 never does.
  if (hit-- != 1) return;
  // From an allowance of 3, the first two hits leave 2 and 1, and the third finds 1 and gets here.
  // Later hits find 0 or less, so they only give feedback and count.
  if (GameManagerParking* manager = require(GameManagerParking::instance, "GameManagerParking.instance"))
    manager->LevelFailed();
}

void TruckController::feedback(SceneObject& obstacle) {
  if (SoundPlayer* sound = require(hitSound, "hitSound")) sound->play();
  SceneObject* body = obstacle.child(0);
  MeshRenderer* surface = body ? body->get<MeshRenderer>() : nullptr;
  if (surface)
    surface->setColor(kStruckColour);
  else
    diagnostic("", "obstacle '" + obstacle.name() + "' has no first child with a MeshRenderer to colour");
  if (SceneObject* effect = require(sp, "sp"))
    world().spawn(*effect, obstacle.position() + Vec3{0, kEffectHeight, 0}, Vec3{});
}

void TruckController::onTriggerBegin(SceneObject& other) {
  if (!other.compareTag("Finish")) return;
  temp = &other;
  startSequence(LetsFinish());
}

// Completion comes about 5.25 seconds after the trigger: 0.25 until the freeze, then 5 with the
// finish view showing.
TimedSequence TruckController::LetsFinish() {
  co_await waitSeconds(0.25);
  freezeTruck();
  showFinish();
  co_await waitSeconds(5);
  // Looked up after the wait, not held across it, so the instance live at this moment is the one
  // told.
  if (GameManagerParking* manager = require(GameManagerParking::instance, "GameManagerParking.instance"))
    manager->LevelComp();
  co_await nextFrame();
}

void TruckController::freezeTruck() {
  GameManagerParking* manager = require(GameManagerParking::instance, "GameManagerParking.instance");
  if (!manager) return;
  // The manager's active truck is frozen, whichever object carries this component.
  SceneObject* truck = manager->require(manager->ActiveTruck, "ActiveTruck");
  if (!truck) return;
  if (auto* body = truck->get<PhysicsBody>())
    body->setKinematic(true);
  else
    manager->diagnostic("ActiveTruck", "has no PhysicsBody");
}

void TruckController::showFinish() {
  if (SceneObject* area = require(temp, "temp")) {
    // Children 1 and 2 are reached by index, so fewer than three are reported and left alone; the
    // camera switch below still happens.
    if (area->childCount() < 3) {
      diagnostic("temp", "finish area '" + area->name() + "' needs three children, it has " +
                             std::to_string(area->childCount()));
    } else {
      area->child(1)->setActive(true);
      area->child(2)->setActive(true);
    }
  }
  if (SceneObject* cam = require(FinCam, "FinCam")) cam->setActive(true);
  GameManagerParking* manager = GameManagerParking::instance.get();
  if (!manager) return;
  if (SceneObject* driveCam = manager->require(manager->DriveCam, "DriveCam")) driveCam->setActive(false);
}

}  // namespace hauler
