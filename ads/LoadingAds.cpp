/*
 * Runs one timed sequence from the screen's opening to the next scene, with the banners up for its
 * middle 3 seconds.
 */
#include "ads/LoadingAds.h"

#include <array>

namespace hauler {

namespace {
constexpr std::array<ScreenAdHook::BannerOperation, 2> kShow{&ADManager::ShowBannerTopLeftSmall,
                                                             &ADManager::ShowBannerTopRightSmall};
constexpr std::array<ScreenAdHook::BannerOperation, 2> kHide{&ADManager::HideBannerTopLeftSmall,
                                                             &ADManager::HideBannerTopRightSmall};
constexpr int kNextScene = 2;
}  // namespace

void LoadingAds::onEnabled() {
  // Opened from a paused level, the waits would never end.
  clock().setTimeScale(1);
  startSequence(Waitting());
}

TimedSequence LoadingAds::Waitting() {
  co_await waitSeconds(2);
  run(kShow);
  co_await waitSeconds(3);
  // The banners must come down before the load: this class has no onDisabled that would hide them
  // later.
  run(kHide);
  co_await waitSeconds(1);
  world().loadScene(kNextScene);
}

}  // namespace hauler
