#pragma once
// Drives a truck straight to one of four target points, with no player
// control and no physics: the refuelling scene's scripted drive.

#include <array>
#include <cstdint>

#include "platform/script_component.h"

namespace hauler {

class TruckMov : public ScriptComponent {
 public:
  static void describe(TypeBuilder<TruckMov>& t);

  static inline Ref<TruckMov> _instance12;

  std::int32_t Distance = 0;  // arrival radius
  Ref<SceneObject> MoveToW;
  Ref<SceneObject> MoveToW1;
  Ref<SceneObject> MoveToW2;
  Ref<SceneObject> MoveToW3;
  float speed = 0;  // world units per scaled second

  void onFirstFrame() override;
  void onFrame() override;

  void MovMove() { MoveTowords = true; }
  void MovMove1() { MoveTowords1 = true; }
  void MovMove2() { MoveTowords2 = true; }
  void MovMove3() { MoveTowords3 = true; }

  // Whether channel 0 to 3 is on its way to its target.
  [[nodiscard]] bool moving(int channel) const;

 private:
  struct Channel {
    bool TruckMov::*flag;
    Ref<SceneObject> TruckMov::*target;
    const char* field;
  };
  static const std::array<Channel, 4> kChannels;

  bool MoveTowords = false;
  bool MoveTowords1 = false;
  bool MoveTowords2 = false;
  bool MoveTowords3 = false;
};

}  // namespace hauler
