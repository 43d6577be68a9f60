#pragma once
// A scene holding the ad manager on the simulated networks, with every id
// authored so that the journals tell the nine banners apart.

#include <functional>
#include <string>

#include "services/ADManager.h"
#include "tests/support/test_runtime.h"

namespace hauler::test {

inline const std::string kGameId = "game-1";
inline const std::string kBannerPlacement = "banner";
inline const std::string kInterstitialPlacement = "video";
inline const std::string kRewardedPlacement = "rewardedVideo";

// Authored on the manager's object: one id per banner slot.
inline void authorIds(ADManager& m) {
  m.gameID = kGameId;
  m.bannerPlacement = kBannerPlacement;
  m.interstitialPlacement = kInterstitialPlacement;
  m.rewardedVideoPlacement = kRewardedPlacement;
  m.bannerSmartID = "smart-top";
  m.bannerBottomLeftSmallAU = "bottom-left-small";
  m.bannerBottomRightSmallAU = "bottom-right-small";
  m.bannerTopLeftSmallAU = "top-left-small";
  m.bannerTopRightSmallAU = "top-right-small";
  m.bannerBottomLeftLargeAU = "bottom-left-large";
  m.bannerBottomRightLargeAU = "bottom-right-large";
  m.bannerTopLeftLargeAU = "top-left-large";
  m.bannerTopRightLargeAU = "top-right-large";
  m.interstitialID = "interstitial";
  m.rewardedVideoID = "rewarded";
}

struct AdScene {
  // `more` adds further objects to the scene after the manager's.
  explicit AdScene(const std::function<void(World&)>& more = {},
                   const std::function<void(ADManager&)>& author = authorIds) {
    loadBuilt(rt, "Ads", [more, author](World& w) {
      w.create("AdManager").add<ADManager>([&](ADManager& m) {
        if (author) author(m);
      });
      if (more) more(w);
    });
  }

  [[nodiscard]] ADManager& ads() { return *ADManager::Instance(rt.world()); }
  [[nodiscard]] SimulatedPrimaryNetwork& primary() { return rt.primaryAds(); }
  [[nodiscard]] SimulatedSecondaryNetwork& secondary() { return rt.secondaryAds(); }
  // Runs until both networks have started and loaded their first ads.
  void startNetworks() { rt.runSeconds(7); }
  [[nodiscard]] bool logged(const std::string& line) { return rt.world().log().contains(line); }

  Runtime rt{gameOptions()};
};

}  // namespace hauler::test
