#pragma once
// A traffic vehicle on a path: it stops when the player's truck runs into it
// and drives on 2 seconds after the contact ends.

#include "platform/path_mover.h"
#include "platform/script_component.h"

namespace hauler {

class AI : public ScriptComponent {
 public:
  void onCollisionBegin(SceneObject& other) override;
  void onCollisionEnd(SceneObject& other) override;

 private:
  [[nodiscard]] PathMover* mover() const;
  TimedSequence Hold();
  TimedSequence DriveOn();
};

}  // namespace hauler
