#pragma once
// The in-level screen's ads: while its object is enabled, the two small top
// banners and the large bottom-left one are up; opening it shows the
// interstitial whose turn it is.

#include "ads/ScreenAdHook.h"

namespace hauler {

class GamePlayAds : public ScreenAdHook {
 public:
  void onEnabled() override;
  void onDisabled() override;
};

}  // namespace hauler
