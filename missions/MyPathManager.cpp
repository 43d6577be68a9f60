/*
 * Collects the markers of the level picked in MainMenu::levelNo and moves a single visible marker
 * along them, one step per GoToNextCheckPoint call.
 */
#include "missions/MyPathManager.h"

#include "menus/MainMenu.h"

namespace hauler {

void MyPathManager::describe(TypeBuilder<MyPathManager>& t) {
  t.field("CheckPointManage", &MyPathManager::CheckPointManage)
      .method("GoToNextCheckPoint", &MyPathManager::GoToNextCheckPoint);
}

void MyPathManager::onCreated() {
  if (!_instance) _instance = this;
  count = 0;
  count1 = 0;
  count2 = MainMenu::levelNo;
  CkManagerChilds.clear();
  SceneObject* group = elementRef(CheckPointManage, count2, "CheckPointManage");
  if (!group) return;
  for (int i = 0; i < group->childCount(); ++i) {
    SceneObject* marker = group->child(i);
    CkManagerChilds.emplace_back(marker);
    // Hidden one by one here, whatever state the scene saved them in; the first is switched back
    // on after the loop.
    marker->setActive(false);
    ++count1;
  }
  if (SceneObject* first = elementRef(CkManagerChilds, 0, "CkManagerChilds")) first->setActive(true);
}

// With three markers count1 is 3: two calls move count from 0 to 2, and a third returns early
// because 2 >= 2.
void MyPathManager::GoToNextCheckPoint() {
  // Also covers a level whose markers could not be built (count1 is 0).
  if (count >= count1 - 1) return;
  if (SceneObject* current = elementRef(CkManagerChilds, count, "CkManagerChilds")) current->setActive(false);
  ++count;
  Target = elementRef(CkManagerChilds, count, "CkManagerChilds");
  if (Target) Target->setActive(true);
}

}  // namespace hauler
