/*
 * Advances the chain when the truck, or a direct child of it, enters, and pays only where no next
 * volume is left.
 */
#include "bot/AutopilotRoute.h"

namespace hauler {

void AutopilotRoute::onTriggerBegin(SceneObject& other) {
  if (!other.compareTag("Player") && !(other.parent() && other.parent()->compareTag("Player"))) return;
  object().setActive(false);
  if (SceneObject* n = next.get()) {
    n->setActive(true);
    return;
  }
  if (reward == 0) return;
  settings().set("Cash", settings().get("Cash") + reward);
  settings().save();
}

}  // namespace hauler
