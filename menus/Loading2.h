#pragma once
// A loading screen that runs the game clock again (a level may have left it
// stopped) and leaves the scene change to others.

#include "platform/script_component.h"

namespace hauler {

class Loading2 : public ScriptComponent {
 public:
  void onFirstFrame() override;
};

}  // namespace hauler
