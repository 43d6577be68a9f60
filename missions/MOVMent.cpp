/*
 * Walks its own object towards MoveToW frame by frame: MovMove raises MoveTowords, and onFrame
 * steps and animates until stepTowards reports arrival or the target is missing.
 */
#include "missions/MOVMent.h"

#include "missions/move_step.h"

namespace hauler {

void MOVMent::describe(TypeBuilder<MOVMent>& t) {
  t.field("Distance", &MOVMent::Distance)
      .field("MoveToW", &MOVMent::MoveToW)
      .field("speed", &MOVMent::speed)
      .method("MovMove", &MOVMent::MovMove);
}

void MOVMent::onFirstFrame() {
  if (!_instance12) _instance12 = this;
  anim = object().get<AnimParams>();
}

void MOVMent::MovMove() {
  MoveTowords = true;
  setAnim("Walk");
}

void MOVMent::onFrame() {
  if (!MoveTowords) return;
  const SceneObject* target = require(MoveToW, "MoveToW");
  if (!target) {
    // Dropping the flag ends the walk, so a missing target is reported once per MovMove call and
    // not on each frame.
    MoveTowords = false;
    return;
  }
  // The step scales with frame time: speed 2 and a frame of 0.02 seconds give 0.04 units.
  const bool arrived = stepTowards(object(), *target, speed * clock().deltaTime(), Distance);
  setAnim("Walk");
  if (arrived) {
    MoveTowords = false;
    setAnim("Talk");
  }
}

void MOVMent::setAnim(const char* parameter) {
  if (AnimParams* a = require(anim, "anim")) a->setBool(parameter, true);
}

}  // namespace hauler
