#pragma once
// Shows an object (the mirror view M) while an obstacle is inside this
// object's trigger volume.

#include "platform/script_component.h"

namespace hauler {

class AttachMirror : public ScriptComponent {
 public:
  static void describe(TypeBuilder<AttachMirror>& t);

  void onTriggerStay(SceneObject& other) override;
  void onTriggerEnd(SceneObject& other) override;

  Ref<SceneObject> M;
};

}  // namespace hauler
