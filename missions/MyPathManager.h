#pragma once
// Route guidance: of the current level's checkpoint markers exactly one is
// visible, the next one the truck must reach.

#include <cstdint>
#include <vector>

#include "platform/script_component.h"

namespace hauler {

class MyPathManager : public ScriptComponent {
 public:
  static void describe(TypeBuilder<MyPathManager>& t);

  static inline Ref<MyPathManager> _instance;

  // Element i is the parent of level i's markers, in child order.
  std::vector<Ref<SceneObject>> CheckPointManage;
  std::vector<Ref<SceneObject>> CkManagerChilds;
  Ref<SceneObject> Target;
  std::int32_t count = 0;
  std::int32_t count1 = 0;
  std::int32_t count2 = 0;

  void onCreated() override;
  // Shows the next marker; the last marker stays.
  void GoToNextCheckPoint();
};

}  // namespace hauler
