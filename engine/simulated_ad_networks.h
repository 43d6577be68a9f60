#pragma once
// Simulated ad networks for headless runs, tests and the desktop front-end.
//
// Both networks answer the way real ones do, only scripted: each answer is
// queued with a latency in real seconds and delivered from update(), which
// the runtime calls once at the start of every frame. An answer queued in
// one frame is never delivered before the next update, and never from
// inside the call that caused it, even with a latency of 0.
//
// Tests script fill, failures, initialisation and show outcomes, then read
// the journal of calls the game made (in order, as short texts such as
// "interstitial.load id=sim-primary-test-interstitial") and the events the
// network reported. The front-end reads the banner and full-screen state to
// draw placeholders, and closes a full-screen ad when the player clicks it
// away.
//
// A network must outlive the frames that update it. Ads the game still
// holds after their network has gone ignore every call.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ad_networks.h"
#include "platform/game_clock.h"

namespace hauler {

namespace detail {
struct SimulatedPrimaryCore;
struct SimulatedSecondaryCore;
}  // namespace detail

// How long each kind of answer takes, in real seconds.
struct SimulatedAdLatency {
  double initialise = 0.1;
  double load = 0.5;
  // Show, close, click and main-thread answers: the next frame by default.
  double event = 0.0;
};

class SimulatedPrimaryNetwork final : public PrimaryAdNetwork {
 public:
  // The published test ad-unit ids (kTestBannerId and the others) come from
  // PrimaryAdNetwork: always valid, always filled unless a test scripts
  // otherwise.

  enum class AdKind { Banner, Interstitial, Rewarded };

  enum class InitOutcome {
    Ready,           // completes with a ready status
    NotReady,        // completes with a status that is not ready
    NeverCompletes,  // the completion never comes
  };

  // How a load is answered.
  struct LoadOutcome {
    bool fills = true;
    AdError error;  // when it does not fill

    [[nodiscard]] static LoadOutcome fill();
    [[nodiscard]] static LoadOutcome noFill();
    // What a device without a connection gets.
    [[nodiscard]] static LoadOutcome offline();
    [[nodiscard]] static LoadOutcome fail(AdErrorKind kind, std::string message);
  };

  // How a show of a loaded rewarded ad goes.
  struct RewardedShowOutcome {
    bool shows = true;
    bool earnsReward = true;  // reported when the ad is closed
    AdError error;            // when it does not show

    [[nodiscard]] static RewardedShowOutcome watchedToEnd();
    [[nodiscard]] static RewardedShowOutcome closedEarly();
    [[nodiscard]] static RewardedShowOutcome failsToShow(AdErrorKind kind, std::string message);
  };

  // A banner view as the front-end draws it.
  struct BannerState {
    int serial = 0;  // creation order among all ads of this network, from 1
    std::string adUnitId;
    AdSize size = AdSize::Banner;
    AdPosition position = AdPosition::Top;
    bool visible = false;
    bool loaded = false;
  };

  struct FullScreenAdState {
    AdKind kind = AdKind::Interstitial;
    int serial = 0;
    std::string adUnitId;
  };

  SimulatedPrimaryNetwork();
  ~SimulatedPrimaryNetwork() override;
  SimulatedPrimaryNetwork(const SimulatedPrimaryNetwork&) = delete;
  SimulatedPrimaryNetwork& operator=(const SimulatedPrimaryNetwork&) = delete;

  // ---- PrimaryAdNetwork ----
  void setPauseAppOnBackground(bool pause) override;
  void setRequestConfiguration(const RequestConfiguration& configuration) override;
  void initialise(InitCompletion onComplete, CallbackGuard guard = {}) override;
  void runOnMainThread(std::function<void()> continuation, CallbackGuard guard = {}) override;
  [[nodiscard]] std::shared_ptr<BannerView> createBannerView(std::string adUnitId, AdSize size,
                                                             AdPosition position) override;
  [[nodiscard]] std::shared_ptr<InterstitialAd> createInterstitial(std::string adUnitId) override;
  [[nodiscard]] std::shared_ptr<RewardedAd> createRewardedAd(std::string adUnitId) override;

  // ---- The frame ----
  // Delivers every answer that has come due by this real time and was
  // queued before this call. Answers queued by the handlers it runs wait
  // for a later update. Times earlier than the last one count as the last.
  void update(double realSecondsNow);
  void updateTicks(Ticks realNow);
  [[nodiscard]] int pendingCallbacks() const;

  // ---- Script ----
  void setLatency(const SimulatedAdLatency& latency);
  [[nodiscard]] const SimulatedAdLatency& latency() const;
  void setInitOutcome(InitOutcome outcome);
  // The answer to every load of this kind of ad from now on (fill by default).
  void setLoadOutcome(AdKind kind, LoadOutcome outcome);
  // Answers to the next loads of this kind, in order, before the standing
  // outcome applies again.
  void scriptNextLoads(AdKind kind, std::vector<LoadOutcome> outcomes);
  void setRewardedShowOutcome(RewardedShowOutcome outcome);
  void setReward(AdReward reward);
  // Closes a full-screen ad on its own this many real seconds after it
  // opened, as a player would (headless runs). Off by default.
  void setAutoClose(std::optional<double> seconds);

  // ---- What the game did ----
  // Every call the game made, in order.
  [[nodiscard]] const std::vector<std::string>& journal() const;
  // Entries of the journal that begin with the prefix.
  [[nodiscard]] int countCalls(std::string_view prefix) const;
  // Every answer the network delivered, in order, such as
  // "interstitial.failedToLoad id=... NoFill: ...".
  [[nodiscard]] const std::vector<std::string>& events() const;
  [[nodiscard]] int countEvents(std::string_view prefix) const;
  void clearJournal();

  [[nodiscard]] bool pauseAppOnBackground() const;
  [[nodiscard]] const RequestConfiguration& requestConfiguration() const;
  // True once an initialisation has completed with a ready status.
  [[nodiscard]] bool isInitialised() const;

  // ---- On screen ----
  // Every banner view not destroyed, in creation order.
  [[nodiscard]] std::vector<BannerState> banners() const;
  [[nodiscard]] std::optional<FullScreenAdState> fullScreenAd() const;
  // The player closes the full-screen ad: it leaves the screen now, and its
  // reward (if earned) and closed events follow in a later frame. False when
  // no full-screen ad is on screen.
  bool closeFullScreenAd();

 private:
  std::shared_ptr<detail::SimulatedPrimaryCore> core_;
};

class SimulatedSecondaryNetwork final : public SecondaryAdNetwork {
 public:
  struct InitOutcome {
    enum class Kind { Completes, Fails, NeverCompletes };
    Kind kind = Kind::Completes;
    SecondaryInitError error = SecondaryInitError::Internal;
    std::string message;

    [[nodiscard]] static InitOutcome completes();
    [[nodiscard]] static InitOutcome fails(SecondaryInitError error, std::string message);
    [[nodiscard]] static InitOutcome neverCompletes();
  };

  // How a load of a placement (or of the banner) is answered.
  struct LoadOutcome {
    bool fills = true;
    SecondaryLoadError error = SecondaryLoadError::NoFill;
    std::string message;

    [[nodiscard]] static LoadOutcome fill();
    [[nodiscard]] static LoadOutcome noFill();
    [[nodiscard]] static LoadOutcome offline();
    [[nodiscard]] static LoadOutcome fail(SecondaryLoadError error, std::string message);
  };

  // How a show of a loaded placement goes.
  struct ShowOutcome {
    bool shows = true;
    ShowCompletion completion = ShowCompletion::Completed;    // reported on close
    SecondaryShowError error = SecondaryShowError::Internal;  // when it does not show
    std::string message;

    [[nodiscard]] static ShowOutcome endsWith(ShowCompletion completion);
    [[nodiscard]] static ShowOutcome failsToShow(SecondaryShowError error, std::string message);
  };

  struct BannerState {
    std::string placementId;
    AdPosition position = AdPosition::Top;
    bool visible = false;
  };

  SimulatedSecondaryNetwork();
  ~SimulatedSecondaryNetwork() override;
  SimulatedSecondaryNetwork(const SimulatedSecondaryNetwork&) = delete;
  SimulatedSecondaryNetwork& operator=(const SimulatedSecondaryNetwork&) = delete;

  // ---- SecondaryAdNetwork ----
  void initialise(std::string gameId, bool testMode, SecondaryInitListener* listener) override;
  [[nodiscard]] bool isInitialised() const override;
  void load(std::string placementId, SecondaryLoadListener* listener) override;
  void show(std::string placementId, SecondaryShowListener* listener) override;
  void setBannerPosition(AdPosition position) override;
  void loadBanner(std::string placementId, SecondaryBannerLoadOptions options) override;
  void showBanner(std::string placementId, SecondaryBannerShowOptions options) override;
  void hideBanner() override;

  // ---- The frame ----
  void update(double realSecondsNow);
  void updateTicks(Ticks realNow);
  [[nodiscard]] int pendingCallbacks() const;

  // ---- Script ----
  void setLatency(const SimulatedAdLatency& latency);
  [[nodiscard]] const SimulatedAdLatency& latency() const;
  void setInitOutcome(InitOutcome outcome);
  // The answer to loads of placements without an outcome of their own.
  void setDefaultLoadOutcome(LoadOutcome outcome);
  void setLoadOutcome(const std::string& placementId, LoadOutcome outcome);
  // Answers to the next loads of this placement, in order, before its
  // standing outcome applies again.
  void scriptNextLoads(const std::string& placementId, std::vector<LoadOutcome> outcomes);
  void setDefaultShowOutcome(ShowOutcome outcome);
  void setShowOutcome(const std::string& placementId, ShowOutcome outcome);
  void setAutoClose(std::optional<double> seconds);

  // ---- What the game did ----
  [[nodiscard]] const std::vector<std::string>& journal() const;
  [[nodiscard]] int countCalls(std::string_view prefix) const;
  // Delivered answers; one that no listener heard (none was given, or it
  // was destroyed) ends in " (unheard)".
  [[nodiscard]] const std::vector<std::string>& events() const;
  [[nodiscard]] int countEvents(std::string_view prefix) const;
  void clearJournal();

  [[nodiscard]] const std::string& gameId() const;
  [[nodiscard]] bool testMode() const;
  // Whether the placement holds a loaded ad that has not been shown.
  [[nodiscard]] bool isReady(const std::string& placementId) const;

  // ---- On screen ----
  // The banner, once a banner load has filled.
  [[nodiscard]] std::optional<BannerState> banner() const;
  // The placement whose full-screen ad is on screen.
  [[nodiscard]] std::optional<std::string> fullScreenPlacement() const;
  // The player closes the full-screen ad; show complete follows in a later
  // frame. False when nothing is on screen.
  bool closeFullScreenAd();
  // The player clicks the full-screen ad or the visible banner.
  bool clickFullScreenAd();
  bool clickBanner();

 private:
  std::shared_ptr<detail::SimulatedSecondaryCore> core_;
};

// What the player does on the ads' own screens: the full-screen ad's close
// button (or the back key), a click on the full-screen ad or on the banner.
// The front-end does it through here so that a recorded run can do the same.
enum class AdAction { CloseFullScreen, ClickFullScreen, ClickBanner };
// Carries the action out on whichever network shows the ad; false when
// nothing was there to act on.
bool performAdAction(SimulatedPrimaryNetwork& primary, SimulatedSecondaryNetwork& secondary, AdAction action);

}  // namespace hauler
