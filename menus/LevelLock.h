#pragma once
// Sits on the completion panel of a city level: each time the panel opens,
// the level after the one just completed opens in its band.

#include "platform/script_component.h"

namespace hauler {

class LevelLock : public ScriptComponent {
 public:
  void onEnabled() override;
};

}  // namespace hauler
