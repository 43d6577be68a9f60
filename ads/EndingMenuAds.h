#pragma once
// The ending screen's ads: opening it runs the clock again and starts a short
// sequence that shows the two large bottom banners, an interstitial a second
// later and hides the banners 4 seconds after that. Closing the screen does
// nothing of its own: a sequence cut short leaves its banners up.

#include "ads/ScreenAdHook.h"

namespace hauler {

class EndingMenuAds : public ScreenAdHook {
 public:
  void onEnabled() override;

 private:
  TimedSequence Waitting();
};

}  // namespace hauler
