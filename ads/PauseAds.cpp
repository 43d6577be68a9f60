/*
 * Ties three banners to the panel's enabled state. Its large one is at the bottom right, so
 * closing the panel leaves the bottom-left one of GamePlayAds alone.
 */
#include "ads/PauseAds.h"

#include <array>

namespace hauler {

namespace {
constexpr std::array<ScreenAdHook::BannerOperation, 3> kShow{
    &ADManager::ShowBannerTopLeftSmall, &ADManager::ShowBannerTopRightSmall, &ADManager::ShowBannerBottomRightLarge};
constexpr std::array<ScreenAdHook::BannerOperation, 3> kHide{
    &ADManager::HideBannerTopLeftSmall, &ADManager::HideBannerTopRightSmall, &ADManager::HideBannerBottomRightLarge};
}  // namespace

void PauseAds::onEnabled() {
  run(kShow);
  alternateInterstitial();
}

void PauseAds::onDisabled() { run(kHide); }

}  // namespace hauler
