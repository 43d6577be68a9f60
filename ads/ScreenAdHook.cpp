/*
 * Lets derived screens pass lists of ADManager member functions to run, and alternates
 * interstitials between two networks.
 */
#include "ads/ScreenAdHook.h"

namespace hauler {

void ScreenAdHook::run(std::span<const BannerOperation> operations) {
  for (BannerOperation operation : operations)
    if (ADManager* ads = ADManager::Instance(world())) (ads->*operation)();
}

void ScreenAdHook::alternateInterstitial() {
  ADManager* ads = ADManager::Instance(world());
  if (!ads) return;
  // Starting from 0, successive calls show primary, secondary, primary and store 1, 0, 1.
  const std::int32_t turn = settings().get("CO");
  if (turn == 0) {
    ads->ShowPrimaryInterstitial();
    settings().set("CO", 1);
  } else if (turn == 1) {
    ads->ShowSecondaryInterstitial();
    settings().set("CO", 0);
  }
}

}  // namespace hauler
