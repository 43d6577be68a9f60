#pragma once
// Walks a character straight to a target point with a walking animation;
// on arrival the character talks.

#include <cstdint>

#include "platform/animation.h"
#include "platform/script_component.h"

namespace hauler {

class MOVMent : public ScriptComponent {
 public:
  static void describe(TypeBuilder<MOVMent>& t);

  static inline Ref<MOVMent> _instance12;

  std::int32_t Distance = 0;  // arrival radius
  Ref<SceneObject> MoveToW;
  float speed = 0;  // world units per scaled second

  void onFirstFrame() override;
  void onFrame() override;

  void MovMove();

  [[nodiscard]] bool walking() const { return MoveTowords; }

 private:
  void setAnim(const char* parameter);

  bool MoveTowords = false;
  Ref<AnimParams> anim;
};

}  // namespace hauler
