#pragma once
// The level-complete panel's ads: the same banners and interstitial turn as
// the in-level screen's.

#include "ads/GamePlayAds.h"

namespace hauler {

class LEVELcOMPO : public GamePlayAds {};

}  // namespace hauler
