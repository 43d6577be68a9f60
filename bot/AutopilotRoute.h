#pragma once
// A practice route for the autopilot, until the game's own levels exist: a
// chain of trigger volumes. When the "Player" truck enters one it hides
// itself and shows the next; entering the last one adds `reward` to "Cash"
// and saves (an announcement volume is a last one with no reward).

#include <cstdint>

#include "platform/script_component.h"

namespace hauler {

class AutopilotRoute : public ScriptComponent {
 public:
  static void describe(TypeBuilder<AutopilotRoute>& t) {
    t.field("next", &AutopilotRoute::next).field("reward", &AutopilotRoute::reward);
  }
  void onTriggerBegin(SceneObject& other) override;

  Ref<SceneObject> next;     // empty on the finish volume
  std::int32_t reward = 750;  // paid by the finish volume only
};

}  // namespace hauler
