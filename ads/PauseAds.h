#pragma once
// The pause panel's ads: while it is open, the two small top banners and the
// large bottom-right one are up; opening it shows the interstitial whose turn
// it is.

#include "ads/ScreenAdHook.h"

namespace hauler {

class PauseAds : public ScreenAdHook {
 public:
  void onEnabled() override;
  void onDisabled() override;
};

}  // namespace hauler
