#pragma once
// Put on the truck by an autoplay run: counts what the truck strikes (any
// collision it begins with something other than the ground) and keeps the
// last object struck, and what the first hazard struck stands for (the
// crash test's met reason), for the run's table. It only watches.

#include <cstdint>
#include <string>

#include "bot/CrashRules.h"
#include "platform/script_component.h"

namespace hauler {

class HitCounter : public ScriptComponent {
 public:
  void onCollisionBegin(SceneObject& other) override;

  std::int32_t hits = 0;
  std::string lastStruck;  // name of the last object struck; empty before any
  CrashReason firstHazard = CrashReason::None;
};

}  // namespace hauler
