#pragma once
// The game's one ad manager. It lives on an object kept across scene loads;
// every script reaches it through Instance() afresh on each call. It holds
// the nine banner views of the primary network, shown and hidden by the
// screens, and the full-screen ads of both networks.

#include <memory>
#include <string>

#include "platform/ad_networks.h"
#include "platform/script_component.h"

namespace hauler {

class ADManager : public ScriptComponent {
 public:
  static void describe(TypeBuilder<ADManager>& t);

  // The live manager: the slot when it still holds one, otherwise the first
  // live ADManager of the loaded scenes, which is then kept across scene
  // loads. nullptr when there is none; callers then skip their ad step.
  static ADManager* Instance(World& world);

  // Each shows or hides its slot's banner view; before the primary network
  // has started the slots are empty and these do nothing.
  void ShowSmartTopBanner();
  void HideSmartTopBanner();
  void ShowBannerBottomLeftSmall();
  void HideBannerBottomLeftSmall();
  void ShowBannerBottomRightSmall();
  void HideBannerBottomRightSmall();
  void ShowBannerTopLeftSmall();
  void HideBannerTopLeftSmall();
  void ShowBannerTopRightSmall();
  void HideBannerTopRightSmall();
  void ShowBannerBottomLeftLarge();
  void HideBannerBottomLeftLarge();
  void ShowBannerBottomRightLarge();
  void HideBannerBottomRightLarge();
  void ShowBannerTopLeftLarge();
  void HideBannerTopLeftLarge();
  void ShowBannerTopRightLarge();
  void HideBannerTopRightLarge();
  void HideAllBanner();

  // Full-screen ads: the primary network's when it has one loaded,
  // otherwise the secondary network's placement.
  void ShowPrimaryInterstitial();
  void ShowSecondaryInterstitial();
  void ShowPrimaryRewardedVideo();
  void ShowSecondaryRewardedVideo();
  [[nodiscard]] bool isRewardedVideoAvailable() const;

  // The single live manager.
  static inline Ref<ADManager> _instance;

  // Secondary network ids.
  std::string gameID;
  std::string bannerPlacement;
  std::string interstitialPlacement;
  std::string rewardedVideoPlacement;

  // Banner slots: empty until the primary network has started.
  std::shared_ptr<BannerView> bannerSmartTop;
  std::shared_ptr<BannerView> bannerBottomLeftSmall;
  std::shared_ptr<BannerView> bannerBottomRightSmall;
  std::shared_ptr<BannerView> bannerTopRightLarge;
  std::shared_ptr<BannerView> bannerTopLeftLarge;
  std::shared_ptr<BannerView> bannerBottomRightLarge;
  std::shared_ptr<BannerView> bannerBottomLeftLarge;
  std::shared_ptr<BannerView> bannerTopLeftSmall;
  std::shared_ptr<BannerView> bannerTopRightSmall;
  std::shared_ptr<InterstitialAd> interstitial;
  std::shared_ptr<RewardedAd> rewardedAd;

  // Primary network ad-unit ids.
  std::string bannerSmartID;
  std::string bannerBottomLeftSmallAU;
  std::string bannerBottomRightSmallAU;
  std::string bannerTopLeftSmallAU;
  std::string bannerTopRightSmallAU;
  std::string bannerBottomRightLargeAU;
  std::string bannerBottomLeftLargeAU;
  std::string bannerTopLeftLargeAU;
  std::string bannerTopRightLargeAU;
  std::string interstitialID;
  std::string rewardedVideoID;

  bool TestADS = false;

 private:
  static void show(const std::shared_ptr<BannerView>& view);
  static void hide(const std::shared_ptr<BannerView>& view);

  bool isRewardedLoaded = false;
};

}  // namespace hauler
