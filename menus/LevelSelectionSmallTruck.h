#pragma once
// Plays the small-truck panel's animation for its first four seconds each
// time the panel opens, also while the game is paused.

#include "platform/animation.h"
#include "platform/script_component.h"

namespace hauler {

class LevelSelectionSmallTruck : public ScriptComponent {
 public:
  static void describe(TypeBuilder<LevelSelectionSmallTruck>& t) { t.field("SS1", &LevelSelectionSmallTruck::SS1); }

  void onEnabled() override;

  Ref<AnimationPlayer> SS1;

 private:
  TimedSequence SS11();
};

}  // namespace hauler
