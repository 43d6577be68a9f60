#pragma once
// The lock overlays of the offroad level selection panels: on the panel's first
// frame, hides the overlays of every level the stored progress has opened.
// Element k of an array covers local level k + 1 of its band.

#include <cstdint>
#include <vector>

#include "platform/script_component.h"

namespace hauler {

class LevelLockOffroadScript : public ScriptComponent {
 public:
  static void describe(TypeBuilder<LevelLockOffroadScript>& t) {
    t.field("levels", &LevelLockOffroadScript::levels)
        .field("levels1", &LevelLockOffroadScript::levels1)
        .field("levels2", &LevelLockOffroadScript::levels2);
  }

  void onFirstFrame() override;

  std::vector<Ref<SceneObject>> levels;   // small truck
  std::vector<Ref<SceneObject>> levels1;  // big truck
  std::vector<Ref<SceneObject>> levels2;  // oil tanker

 private:
  void unlock(std::int32_t open);
  void unlock1(std::int32_t open);
  void unlock2(std::int32_t open);
};

}  // namespace hauler
