#pragma once
// A loading screen that runs the game clock again (a level may have left it
// stopped) and leaves the scene change to others.

#include "platform/script_component.h"

namespace hauler {

class Loading1 : public ScriptComponent {
 public:
  // Whether the loading screens ask for ads; no screen acts on it.
  static inline bool isAds = false;

  void onFirstFrame() override;
};

}  // namespace hauler
