#pragma once
// The game's one ad manager. It lives on an object kept across scene loads;
// every script reaches it through Instance() afresh on each call.
//
// On its first frame it starts both networks: the primary network at once,
// the secondary network 3 seconds later. Once the primary network has
// started, the nine banner views exist, loading and hidden, and one
// interstitial and one rewarded ad load; a failed load or a closed ad is
// answered with a fresh request. The secondary network loads its banner,
// interstitial and rewarded placements 3 seconds after it has started.
// Full-screen ads are shown from the primary network when it has one
// loaded, otherwise from the secondary network.

#include <memory>
#include <string>

#include "platform/ad_networks.h"
#include "platform/script_component.h"

namespace hauler {

class ADManager : public ScriptComponent,
                  public SecondaryInitListener,
                  public SecondaryLoadListener,
                  public SecondaryShowListener {
 public:
  static void describe(TypeBuilder<ADManager>& t);

  // The live manager: the slot when it still holds one, otherwise the first
  // live ADManager of the loaded scenes, which is then kept across scene
  // loads. nullptr when there is none; callers then skip their ad step.
  static ADManager* Instance(World& world);

  void onCreated() override;
  void onFirstFrame() override;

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

  // The primary interstitial when loaded, otherwise the secondary one; then
  // a fresh primary interstitial is requested. Does nothing before the
  // primary network has started (there is no interstitial yet).
  void ShowPrimaryInterstitial();
  void ShowSecondaryInterstitial();
  // The primary rewarded ad when loaded (its close requests the next one),
  // otherwise the secondary one and a fresh primary request. Does nothing
  // before the primary network has started.
  void ShowPrimaryRewardedVideo();
  void ShowSecondaryRewardedVideo();
  // Whether either network holds a loaded rewarded ad; false before the
  // primary network has started.
  [[nodiscard]] bool isRewardedVideoAvailable() const;
  // Shows the secondary network's banner; the game itself never does.
  void ShowBannerAd();
  // A watched rewarded ad grants nothing in this game.
  void Reward() {}

  // Delayed calls of the start-up chains.
  void InIt();
  void LoadAds();
  void LoadBanner();

  // The single live manager.
  static inline Ref<ADManager> _instance;

  // Secondary network ids.
  std::string gameID;
  std::string bannerPlacement;
  std::string interstitialPlacement;
  std::string rewardedVideoPlacement;

  // Banner slots: empty until the primary network has started, then filled
  // once and never emptied.
  std::shared_ptr<BannerView> bannerSmartTop;
  std::shared_ptr<BannerView> bannerBottomLeftSmall;
  std::shared_ptr<BannerView> bannerBottomRightSmall;
  std::shared_ptr<BannerView> bannerTopRightLarge;
  std::shared_ptr<BannerView> bannerTopLeftLarge;
  std::shared_ptr<BannerView> bannerBottomRightLarge;
  std::shared_ptr<BannerView> bannerBottomLeftLarge;
  std::shared_ptr<BannerView> bannerTopLeftSmall;
  std::shared_ptr<BannerView> bannerTopRightSmall;
  // The current full-screen ads, replaced by every request.
  std::shared_ptr<InterstitialAd> interstitial;
  std::shared_ptr<RewardedAd> rewardedAd;

  // Primary network ad-unit ids; the network's test ids until configured.
  std::string bannerSmartID{PrimaryAdNetwork::kTestBannerId};
  std::string bannerBottomLeftSmallAU{PrimaryAdNetwork::kTestBannerId};
  std::string bannerBottomRightSmallAU{PrimaryAdNetwork::kTestBannerId};
  std::string bannerTopLeftSmallAU{PrimaryAdNetwork::kTestBannerId};
  std::string bannerTopRightSmallAU{PrimaryAdNetwork::kTestBannerId};
  std::string bannerBottomRightLargeAU{PrimaryAdNetwork::kTestBannerId};
  std::string bannerBottomLeftLargeAU{PrimaryAdNetwork::kTestBannerId};
  std::string bannerTopLeftLargeAU{PrimaryAdNetwork::kTestBannerId};
  std::string bannerTopRightLargeAU{PrimaryAdNetwork::kTestBannerId};
  std::string interstitialID{PrimaryAdNetwork::kTestInterstitialId};
  std::string rewardedVideoID{PrimaryAdNetwork::kTestRewardedId};

  // The secondary network runs in test mode.
  bool TestADS = false;

  // ---- Secondary network listener roles ----
  void onInitialisationComplete() override;
  void onInitialisationFailed(SecondaryInitError error, const std::string& message) override;
  void onAdLoaded(const std::string& placementId) override;
  void onAdFailedToLoad(const std::string& placementId, SecondaryLoadError error, const std::string& message) override;
  void onShowFailed(const std::string& placementId, SecondaryShowError error, const std::string& message) override;
  void onShowStarted(const std::string& placementId) override;
  void onShowClicked(const std::string& placementId) override;
  void onShowComplete(const std::string& placementId, ShowCompletion completion) override;

 private:
  void applyConfiguredIds();

  void HandleInitCompleteAction(const PrimaryInitStatus& status);
  void RequestBanner();
  void RequestInterstitial();
  void RequestRewardBasedVideo();
  void LoadInterstitial();
  void LoadRewarded();

  void HandleInterstitialOnAdLoaded();
  void HandleInterstitialOnAdFailedToLoad(const AdError& error);
  void HandleInterstitialOnAdOpened();
  void HandleInterstitialOnAdClosed();
  void HandleRewardedAdLoaded();
  void HandleRewardedAdFailedToLoad(const AdError& error);
  void HandleRewardedAdOpening();
  void HandleRewardedAdFailedToShow(const AdError& error);
  void HandleUserEarnedReward(const AdReward& reward);
  void HandleRewardedAdClosed();

  void OnBannerLoaded();
  void OnBannerError(const std::string& message);
  void OnBannerClicked();
  void OnBannerHidden();
  void OnBannerShown();

  static void show(const std::shared_ptr<BannerView>& view);
  static void hide(const std::shared_ptr<BannerView>& view);

  // The secondary network last reported the rewarded placement loaded.
  bool isRewardedLoaded = false;
  // Primary events and continuations reach this manager only while it lives.
  CallbackOwner callbacks_;
};

}  // namespace hauler
