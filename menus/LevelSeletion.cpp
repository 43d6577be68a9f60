#include "menus/LevelSeletion.h"

#include "menus/MainMenu.h"

namespace hauler {

void LevelSeletion::onCreated() {
  Instance = this;
  if (SceneObject* e = require(environ, "environ")) e->setActive(true);
  // Level 0 has no instruction of its own: element -1 is reported, not read.
  if (SceneObject* i = elementRef(Instructions, MainMenu::levelNo - 1, "Instructions")) i->setActive(true);
}

void LevelSeletion::selectLevel() {
  for (const Ref<SceneObject>& level : levels)
    if (level) level->setActive(false);
  if (SceneObject* chosen = elementRef(levels, MainMenu::levelNo - 1, "levels")) chosen->setActive(true);
}

}  // namespace hauler
