#pragma once
// A cargo item on the truck: if it touches the ground, the level fails.

#include "platform/script_component.h"

namespace hauler {

class ItemsCollider : public ScriptComponent {
 public:
  void onCollisionBegin(SceneObject& other) override;
};

}  // namespace hauler
