/*
 * Puts three banners up on enabling and takes them down on disabling; kShow and kHide must name
 * the same places, or a banner would outlive the screen.
 */
#include "ads/GamePlayAds.h"

#include <array>

namespace hauler {

namespace {
constexpr std::array<ScreenAdHook::BannerOperation, 3> kShow{
    &ADManager::ShowBannerTopLeftSmall, &ADManager::ShowBannerTopRightSmall, &ADManager::ShowBannerBottomLeftLarge};
constexpr std::array<ScreenAdHook::BannerOperation, 3> kHide{
    &ADManager::HideBannerTopLeftSmall, &ADManager::HideBannerTopRightSmall, &ADManager::HideBannerBottomLeftLarge};
}  // namespace

void GamePlayAds::onEnabled() {
  run(kShow);
  alternateInterstitial();
}

void GamePlayAds::onDisabled() { run(kHide); }

}  // namespace hauler
