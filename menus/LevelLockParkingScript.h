#pragma once
// The lock overlays of the parking level selection panels: on the panel's
// first frame, hides the overlays of every level the stored progress has
// opened. Element k of an array covers local level k + 1 of its band.

#include <cstdint>
#include <vector>

#include "platform/script_component.h"

namespace hauler {

class LevelLockParkingScript : public ScriptComponent {
 public:
  static void describe(TypeBuilder<LevelLockParkingScript>& t) {
    t.field("levels", &LevelLockParkingScript::levels).field("levels1", &LevelLockParkingScript::levels1);
  }

  void onFirstFrame() override;

  std::vector<Ref<SceneObject>> levels;   // small truck
  std::vector<Ref<SceneObject>> levels1;  // big truck

 private:
  void unlock(std::int32_t open);
  void unlock1(std::int32_t open);
};

}  // namespace hauler
