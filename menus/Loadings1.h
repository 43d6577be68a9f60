#pragma once
// A timed loading screen: three seconds after it opens, moves on to the
// scene at build index 1. It runs the game clock again first, so a screen
// entered from a paused level still moves on.

#include "platform/script_component.h"

namespace hauler {

class Loadings1 : public ScriptComponent {
 public:
  void onEnabled() override;

 private:
  TimedSequence Waitting();
};

}  // namespace hauler
