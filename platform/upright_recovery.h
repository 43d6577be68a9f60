#pragma once
// Puts a vehicle back on its wheels: when its body has lain on its side or
// roof, or stood outside the playable area, for `seconds`, it is set down
// upright, at rest, where it last stood well (sampled once a second), facing
// the way it faced there. A body held kinematic by the game (a closing scene)
// is left alone.

#include "platform/component.h"
#include "platform/math.h"

namespace hauler {

class UprightRecovery : public Component {
 public:
  static void describe(TypeBuilder<UprightRecovery>& t);

  void onEnabled() override;
  void onFrame() override;

  float seconds = 3;                                           // scaled seconds in a bad state before the reset
  Vec3 areaMin{-1e6f, -50, -1e6f}, areaMax{1e6f, 1e6f, 1e6f};  // the playable area
  // Times set down since the scene started, for tests and figures.
  [[nodiscard]] int recoveries() const { return recoveries_; }

 private:
  [[nodiscard]] bool standsWell() const;
  void setDown();

  float badFor_ = 0, sinceSample_ = 0;
  bool holding_ = false;  // made kinematic by the reset; released next frame
  Vec3 safePosition_, safeEuler_;
  int recoveries_ = 0;
};

}  // namespace hauler
