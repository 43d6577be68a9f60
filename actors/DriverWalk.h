#pragma once
// A parking level that starts on foot: the driver stands at the level's
// "WalkStart" and walks (PlayerController) to the door of his truck; there
// he gets in, and the truck, its chase camera and the driving screen take
// over. A level without a "WalkStart" starts in the cab, as the others do.

#include "platform/math.h"
#include "platform/script_component.h"

namespace hauler {

class DriverWalk : public ScriptComponent {
 public:
  static void describe(TypeBuilder<DriverWalk>& t);

  void onFrame() override;

  Ref<SceneObject> walker;    // the body on foot, inactive until the walk
  Ref<SceneObject> hint;      // shown while he walks
  Ref<SceneObject> driveHud;  // the driving screen, hidden while he walks
  float reach = 1.5f;         // metres from the door at which he gets in

  // He is on foot now.
  [[nodiscard]] bool walking() const { return walking_; }
  // Where he gets in: the active truck's "CabDoor", on the ground.
  [[nodiscard]] Vec3 door() const;

 private:
  void start();
  void board();
  void setDriving(bool driving) const;
  [[nodiscard]] SceneObject* truck() const;

  bool started_ = false;
  bool walking_ = false;
};

}  // namespace hauler
