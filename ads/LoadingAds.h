#pragma once
// The loading screen's ads: opening it runs the clock again, shows the two
// small top banners from its 2nd to its 5th second, and loads the scene at
// build index 2 after 6 seconds.

#include "ads/ScreenAdHook.h"

namespace hauler {

class LoadingAds : public ScreenAdHook {
 public:
  void onEnabled() override;

 private:
  TimedSequence Waitting();
};

}  // namespace hauler
