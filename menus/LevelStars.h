#pragma once
// Stars on the level buttons of a level selection panel: on the panel's
// first frame, each child button that starts a level ("LevelCity",
// "LevelOffroad" or "LevelParking" with the level's number) gets the stars
// kept for that level under its label; a level never completed keeps its
// label as it is.

#include "platform/script_component.h"

namespace hauler {

class LevelStars : public ScriptComponent {
 public:
  static void describe(TypeBuilder<LevelStars>& /*t*/) {}

  void onFirstFrame() override;
};

}  // namespace hauler
