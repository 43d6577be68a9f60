#include "ads/EndingMenuAds.h"

#include <array>

namespace hauler {

namespace {
constexpr std::array<ScreenAdHook::BannerOperation, 2> kShow{&ADManager::ShowBannerBottomLeftLarge,
                                                             &ADManager::ShowBannerBottomRightLarge};
// The small top banners too, although this screen did not show them.
constexpr std::array<ScreenAdHook::BannerOperation, 4> kHide{
    &ADManager::HideBannerTopLeftSmall, &ADManager::HideBannerTopRightSmall, &ADManager::HideBannerBottomLeftLarge,
    &ADManager::HideBannerBottomRightLarge};
}  // namespace

void EndingMenuAds::onEnabled() {
  // Opened from a paused level, the waits would never end.
  clock().setTimeScale(1);
  startSequence(Waitting());
}

TimedSequence EndingMenuAds::Waitting() {
  run(kShow);
  co_await waitSeconds(1);
  alternateInterstitial();
  co_await waitSeconds(4);
  run(kHide);
  co_await nextFrame();
}

}  // namespace hauler
