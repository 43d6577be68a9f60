#pragma once
// The start-up scene's only work: move on to the scene at build index 1 on
// its first frame.

#include "platform/script_component.h"

namespace hauler {

class LL : public ScriptComponent {
 public:
  void onFirstFrame() override;
};

}  // namespace hauler
