#pragma once
// Silences every sound of the game while its object is enabled. Other
// scripts switch the same global pause; the last switch wins.

#include "platform/script_component.h"

namespace hauler {

class SoundController : public ScriptComponent {
 public:
  void onEnabled() override;
  void onDisabled() override;
};

}  // namespace hauler
