#pragma once
// A panel that shows the instruction and the highlight of the level chosen
// in the menu (`MainMenu::levelNo`, whose level k + 1 is element k).

#include <vector>

#include "platform/script_component.h"

namespace hauler {

class LevelSeletion : public ScriptComponent {
 public:
  static void describe(TypeBuilder<LevelSeletion>& t) {
    t.field("levels", &LevelSeletion::levels)
        .field("Instructions", &LevelSeletion::Instructions)
        .field("environ", &LevelSeletion::environ)
        .method("selectLevel", &LevelSeletion::selectLevel);
  }

  // The latest panel created.
  static inline Ref<LevelSeletion> Instance;

  void onCreated() override;
  // Highlights the chosen level alone.
  void selectLevel();

  std::vector<Ref<SceneObject>> levels;
  std::vector<Ref<SceneObject>> Instructions;
  Ref<SceneObject> environ;
};

}  // namespace hauler
