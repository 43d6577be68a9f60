/*
 * Takes a figure from standing about to riding. The first frame sets pose 1; touching a trigger
 * tagged malepoint starts Board, which changes the pose, lifts him, parents him to the vehicle,
 * waits, and then gives the vehicle back to physics. A missing component is reported and its step
 * skipped, while the sequence goes on.
 */
#include "actors/man.h"

#include "platform/animation.h"
#include "platform/physics.h"

namespace hauler {

void man::describe(TypeBuilder<man>& t) { t.field("Car", &man::Car); }

void man::onFirstFrame() { setPose(1); }

void man::onTriggerBegin(SceneObject& other) {
  if (!other.compareTag("malepoint")) return;
  startSequence(Board());
}

TimedSequence man::Board() {
  setPose(2);
  if (auto* box = object().get<BoxCollider>())
    box->setEnabled(false);
  else
    diagnostic("", "needs a BoxCollider on its object");
  const Vec3 at = object().position();
  // Only the height changes; x and z stay where he met the trigger.
  object().setPosition({at.x, temp, at.z});
  if (SceneObject* car = require(Car, "Car")) seatIn(*car);
  co_await waitSeconds(4);
  releaseCar();
}

void man::setPose(std::int32_t value) {
  if (auto* params = object().get<AnimParams>())
    params->setInt("man", value);
  else
    diagnostic("", "needs AnimParams on its object");
}

void man::seatIn(SceneObject& car) {
  object().setParent(&car);
  SceneObject* seat = car.child(1);
  auto* controller = seat ? seat->get<AnimParams>() : nullptr;
  if (controller)
    controller->setEnabled(true);
  else
    diagnostic("Car", "needs a second child with AnimParams");
}

// Physics moves the vehicle again.
void man::releaseCar() {
  // Resolved afresh, because the wait lies between this and seatIn.
  SceneObject* car = require(Car, "Car");
  if (!car) return;
  if (auto* body = car->get<PhysicsBody>())
    body->setKinematic(false);
  else
    diagnostic("Car", "has no PhysicsBody");
}

}  // namespace hauler
