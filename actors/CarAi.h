#pragma once
// A city traffic car: running into it fails the level a second later.

#include "platform/script_component.h"

namespace hauler {

class CarAi : public ScriptComponent {
 public:
  void onCollisionBegin(SceneObject& other) override;

 private:
  TimedSequence FailSoon();
};

}  // namespace hauler
