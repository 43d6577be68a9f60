#include "services/ADManager.h"

namespace hauler {

void ADManager::describe(TypeBuilder<ADManager>& t) {
  t.field("gameID", &ADManager::gameID)
      .field("bannerPlacement", &ADManager::bannerPlacement)
      .field("interstitialPlacement", &ADManager::interstitialPlacement)
      .field("rewardedVideoPlacement", &ADManager::rewardedVideoPlacement)
      .field("bannerSmartID", &ADManager::bannerSmartID)
      .field("bannerBottomLeftSmallAU", &ADManager::bannerBottomLeftSmallAU)
      .field("bannerBottomRightSmallAU", &ADManager::bannerBottomRightSmallAU)
      .field("bannerTopLeftSmallAU", &ADManager::bannerTopLeftSmallAU)
      .field("bannerTopRightSmallAU", &ADManager::bannerTopRightSmallAU)
      .field("bannerBottomRightLargeAU", &ADManager::bannerBottomRightLargeAU)
      .field("bannerBottomLeftLargeAU", &ADManager::bannerBottomLeftLargeAU)
      .field("bannerTopLeftLargeAU", &ADManager::bannerTopLeftLargeAU)
      .field("bannerTopRightLargeAU", &ADManager::bannerTopRightLargeAU)
      .field("interstitialID", &ADManager::interstitialID)
      .field("rewardedVideoID", &ADManager::rewardedVideoID)
      .field("TestADS", &ADManager::TestADS)
      .method("ShowSmartTopBanner", &ADManager::ShowSmartTopBanner)
      .method("HideSmartTopBanner", &ADManager::HideSmartTopBanner)
      .method("ShowBannerBottomLeftSmall", &ADManager::ShowBannerBottomLeftSmall)
      .method("HideBannerBottomLeftSmall", &ADManager::HideBannerBottomLeftSmall)
      .method("ShowBannerBottomRightSmall", &ADManager::ShowBannerBottomRightSmall)
      .method("HideBannerBottomRightSmall", &ADManager::HideBannerBottomRightSmall)
      .method("ShowBannerTopLeftSmall", &ADManager::ShowBannerTopLeftSmall)
      .method("HideBannerTopLeftSmall", &ADManager::HideBannerTopLeftSmall)
      .method("ShowBannerTopRightSmall", &ADManager::ShowBannerTopRightSmall)
      .method("HideBannerTopRightSmall", &ADManager::HideBannerTopRightSmall)
      .method("ShowBannerBottomLeftLarge", &ADManager::ShowBannerBottomLeftLarge)
      .method("HideBannerBottomLeftLarge", &ADManager::HideBannerBottomLeftLarge)
      .method("ShowBannerBottomRightLarge", &ADManager::ShowBannerBottomRightLarge)
      .method("HideBannerBottomRightLarge", &ADManager::HideBannerBottomRightLarge)
      .method("ShowBannerTopLeftLarge", &ADManager::ShowBannerTopLeftLarge)
      .method("HideBannerTopLeftLarge", &ADManager::HideBannerTopLeftLarge)
      .method("ShowBannerTopRightLarge", &ADManager::ShowBannerTopRightLarge)
      .method("HideBannerTopRightLarge", &ADManager::HideBannerTopRightLarge)
      .method("HideAllBanner", &ADManager::HideAllBanner)
      .method("ShowPrimaryInterstitial", &ADManager::ShowPrimaryInterstitial)
      .method("ShowSecondaryInterstitial", &ADManager::ShowSecondaryInterstitial)
      .method("ShowPrimaryRewardedVideo", &ADManager::ShowPrimaryRewardedVideo)
      .method("ShowSecondaryRewardedVideo", &ADManager::ShowSecondaryRewardedVideo);
}

ADManager* ADManager::Instance(World& world) {
  if (!_instance) {
    _instance = world.findFirst<ADManager>();
    if (_instance) _instance->object().keepAcrossLoads();
  }
  return _instance.get();
}

void ADManager::show(const std::shared_ptr<BannerView>& view) {
  if (view) view->show();
}

void ADManager::hide(const std::shared_ptr<BannerView>& view) {
  if (view) view->hide();
}

void ADManager::ShowSmartTopBanner() { show(bannerSmartTop); }
void ADManager::HideSmartTopBanner() { hide(bannerSmartTop); }
void ADManager::ShowBannerBottomLeftSmall() { show(bannerBottomLeftSmall); }
void ADManager::HideBannerBottomLeftSmall() { hide(bannerBottomLeftSmall); }
void ADManager::ShowBannerBottomRightSmall() { show(bannerBottomRightSmall); }
void ADManager::HideBannerBottomRightSmall() { hide(bannerBottomRightSmall); }
void ADManager::ShowBannerTopLeftSmall() { show(bannerTopLeftSmall); }
void ADManager::HideBannerTopLeftSmall() { hide(bannerTopLeftSmall); }
void ADManager::ShowBannerTopRightSmall() { show(bannerTopRightSmall); }
void ADManager::HideBannerTopRightSmall() { hide(bannerTopRightSmall); }
void ADManager::ShowBannerBottomLeftLarge() { show(bannerBottomLeftLarge); }
void ADManager::HideBannerBottomLeftLarge() { hide(bannerBottomLeftLarge); }
void ADManager::ShowBannerBottomRightLarge() { show(bannerBottomRightLarge); }
void ADManager::HideBannerBottomRightLarge() { hide(bannerBottomRightLarge); }
void ADManager::ShowBannerTopLeftLarge() { show(bannerTopLeftLarge); }
void ADManager::HideBannerTopLeftLarge() { hide(bannerTopLeftLarge); }
void ADManager::ShowBannerTopRightLarge() { show(bannerTopRightLarge); }
void ADManager::HideBannerTopRightLarge() { hide(bannerTopRightLarge); }

void ADManager::HideAllBanner() {
  hide(bannerSmartTop);
  hide(bannerTopLeftLarge);
  hide(bannerTopRightLarge);
  hide(bannerBottomRightLarge);
  hide(bannerBottomLeftLarge);
  hide(bannerTopLeftSmall);
  hide(bannerTopRightSmall);
  hide(bannerBottomRightSmall);
  hide(bannerBottomLeftSmall);
}

// The network half fills the ad objects; until then there is nothing to show.
void ADManager::ShowPrimaryInterstitial() {
  if (interstitial && interstitial->isLoaded()) interstitial->show();
}

void ADManager::ShowSecondaryInterstitial() {}

void ADManager::ShowPrimaryRewardedVideo() {
  if (rewardedAd && rewardedAd->isLoaded()) rewardedAd->show();
}

void ADManager::ShowSecondaryRewardedVideo() {}

bool ADManager::isRewardedVideoAvailable() const { return rewardedAd && rewardedAd->isLoaded(); }

}  // namespace hauler
