#include "actors/AttachMirror.h"

namespace hauler {

void AttachMirror::describe(TypeBuilder<AttachMirror>& t) { t.field("M", &AttachMirror::M); }

// Shown every physics step an obstacle stays inside, so one obstacle leaving
// while another remains hides M only until the next step.
void AttachMirror::onTriggerStay(SceneObject& other) {
  if (!other.compareTag("obstacles")) return;
  if (SceneObject* m = require(M, "M")) m->setActive(true);
}

void AttachMirror::onTriggerEnd(SceneObject& other) {
  if (!other.compareTag("obstacles")) return;
  if (SceneObject* m = require(M, "M")) m->setActive(false);
}

}  // namespace hauler
