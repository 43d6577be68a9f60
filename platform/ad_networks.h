#pragma once
// The two ad networks as the game sees them.
//
// The primary network serves ads by ad-unit id: banner views at fixed screen
// positions, interstitials and rewarded ads. Each ad is an object created by
// the network and loaded with an AdRequest; it reports through events that
// any number of handlers may subscribe to.
//
// The secondary network serves ads by placement id once it has been
// initialised with a game id. It reports through three listener roles
// (initialisation, load, show) and, for its one banner, through callbacks
// handed over with each banner call.
//
// Contract shared by both networks and every implementation:
// - Everything is called on the engine's main thread, and every callback,
//   event and continuation runs there too.
// - Nothing is reported from inside the call that caused it. An answer
//   arrives at the earliest in the frame after the call, however fast the
//   network is, so a handler may call the network again (re-request an ad,
//   reload a placement) without re-entering the code that called it.
// - Ad objects are shared: the network keeps an ad alive while it still has
//   something to report for it or has it on screen, so an ad that the game
//   has dropped still reaches the handlers that were subscribed to it.
// - Callbacks never reach a subscriber that has gone. A handler subscribed
//   with a CallbackGuard runs only while the guard's CallbackOwner lives, and
//   every secondary listener carries its own guard, so a listener or
//   subscriber may be destroyed at any time, callbacks pending or not.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace hauler {

// ---- Callback lifetimes ----

// Marks a callback as belonging to a CallbackOwner: the callback runs only
// while its owner is alive. A default-constructed guard belongs to no owner
// and always lets its callback run; use it for callbacks that capture no
// pointer that could dangle.
class CallbackGuard {
 public:
  CallbackGuard() = default;

  [[nodiscard]] bool allows() const { return !guarded_ || !token_.expired(); }
  [[nodiscard]] bool guarded() const { return guarded_; }

 private:
  friend class CallbackOwner;
  explicit CallbackGuard(std::weak_ptr<const void> token) : token_(std::move(token)), guarded_(true) {}

  std::weak_ptr<const void> token_;
  bool guarded_ = false;
};

// Held as a member by whoever hands callbacks to a network (the ad manager):
// when it is destroyed, or revoke() is called, every callback handed out
// with one of its guards is dropped instead of run. A copy is a different
// owner with a fresh lifetime of its own.
class CallbackOwner {
 public:
  CallbackOwner() : token_(std::make_shared<char>()) {}
  CallbackOwner(const CallbackOwner&) : CallbackOwner() {}
  CallbackOwner& operator=(const CallbackOwner&) { return *this; }
  ~CallbackOwner() = default;

  [[nodiscard]] CallbackGuard guard() const { return CallbackGuard(token_); }
  // Drops every callback handed out so far; later guards work as usual.
  void revoke() { token_ = std::make_shared<char>(); }

 private:
  std::shared_ptr<const void> token_;
};

// One event of a primary-network ad. Handlers run in the order they were
// subscribed; a subscription lasts as long as the ad object, whether or not
// the game still holds the ad. Only the network raises the event.
template <class... Args>
class AdEvent {
 public:
  using Handler = std::function<void(const Args&...)>;

  AdEvent() = default;
  AdEvent(const AdEvent&) = delete;
  AdEvent& operator=(const AdEvent&) = delete;

  // An empty handler is ignored.
  void subscribe(Handler handler, CallbackGuard guard = {}) {
    if (handler) subscribers_.push_back({std::move(handler), std::move(guard)});
  }
  // Subscriptions whose handler may still run.
  [[nodiscard]] std::size_t subscriberCount() const {
    std::size_t n = 0;
    for (const auto& s : subscribers_)
      if (s.guard.allows()) ++n;
    return n;
  }

 protected:
  ~AdEvent() = default;

  // Runs the handlers subscribed when the event is raised; a handler added
  // by one of them waits for the next time. Subscriptions whose owner has
  // gone are dropped.
  void raise(const Args&... args) {
    std::erase_if(subscribers_, [](const Subscriber& s) { return !s.guard.allows(); });
    const std::vector<Subscriber> current = subscribers_;
    for (const auto& s : current)
      if (s.guard.allows()) s.handler(args...);
  }

 private:
  struct Subscriber {
    Handler handler;
    CallbackGuard guard;
  };
  std::vector<Subscriber> subscribers_;
};

// The side of an AdEvent that a network implementation holds.
template <class... Args>
class AdEventSource final : public AdEvent<Args...> {
 public:
  using AdEvent<Args...>::raise;
};

// ---- Primary network ----

// The network's fixed ad sizes.
enum class AdSize {
  Banner,           // the standard banner, 320 x 50
  MediumRectangle,  // 300 x 250
};

// Size in density-independent points; the front-end scales it to the screen.
struct AdDimensions {
  int width = 0;
  int height = 0;
};
[[nodiscard]] constexpr AdDimensions dimensionsOf(AdSize size) {
  return size == AdSize::MediumRectangle ? AdDimensions{300, 250} : AdDimensions{320, 50};
}

// Where a banner sits on the screen. Top and Bottom are centred
// horizontally, Center is the middle of the screen.
enum class AdPosition { Top, TopLeft, TopRight, Bottom, BottomLeft, BottomRight, Center };

[[nodiscard]] std::string_view adSizeName(AdSize size);
[[nodiscard]] std::string_view adPositionName(AdPosition position);

enum class AdErrorKind {
  Internal,
  InvalidRequest,    // a bad ad-unit id or request
  NetworkError,      // no connection, or the server could not be reached
  NoFill,            // the request was fine but no ad was available
  NotReady,          // shown before it had loaded
  AlreadyUsed,       // shown a second time; a full-screen ad shows once
  AnotherAdShowing,  // a full-screen ad of this network is already on screen
};

[[nodiscard]] std::string_view adErrorKindName(AdErrorKind kind);

// What a failed load or show reports.
struct AdError {
  AdErrorKind kind = AdErrorKind::Internal;
  std::string message;

  // The text form for logs: the kind, then the message, e.g.
  // "NoFill: No ad available for this request".
  [[nodiscard]] std::string text() const;
};

// A reward granted when the player watched a rewarded ad to its end.
struct AdReward {
  std::string type;
  int amount = 0;
};

// The targeting of one ad load. Built with AdRequest::Builder; the game
// loads every ad with the request of an empty builder.
class AdRequest {
 public:
  class Builder {
   public:
    Builder& addKeyword(std::string keyword);
    Builder& addExtra(std::string key, std::string value);
    [[nodiscard]] AdRequest build() const;

   private:
    std::vector<std::string> keywords_;
    std::map<std::string, std::string> extras_;
  };

  [[nodiscard]] const std::vector<std::string>& keywords() const { return keywords_; }
  [[nodiscard]] const std::map<std::string, std::string>& extras() const { return extras_; }
  [[nodiscard]] bool empty() const { return keywords_.empty() && extras_.empty(); }

 private:
  AdRequest() = default;

  std::vector<std::string> keywords_;
  std::map<std::string, std::string> extras_;
};

// Settings that apply to every request of the primary network.
struct RequestConfiguration {
  // Treat every request as coming from a service directed at children.
  bool childDirected = false;
};

// The primary network's state once initialisation has run.
struct PrimaryInitStatus {
  bool ready = false;
  std::string description;
};

// A banner view. A new view is on screen (visible) and shows its ad once a
// load has filled it; hide() takes it off screen without dropping the ad.
// The network keeps every view until destroy(), whether or not the game
// still holds it.
class BannerView {
 public:
  virtual ~BannerView() = default;

  [[nodiscard]] virtual const std::string& adUnitId() const = 0;
  [[nodiscard]] virtual AdSize size() const = 0;
  [[nodiscard]] virtual AdPosition position() const = 0;

  virtual void load(const AdRequest& request) = 0;
  virtual void show() = 0;
  virtual void hide() = 0;
  [[nodiscard]] virtual bool isVisible() const = 0;
  // Whether a load has filled the view.
  [[nodiscard]] virtual bool isLoaded() const = 0;
  // Takes the view off screen for good; later calls on it do nothing.
  virtual void destroy() = 0;

  virtual AdEvent<>& onLoaded() = 0;
  virtual AdEvent<AdError>& onFailedToLoad() = 0;
};

// A full-screen ad shown between screens. Each load allows one show: load
// it, show it when isLoaded(), then load again (or create a new one) for the
// next show.
class InterstitialAd {
 public:
  virtual ~InterstitialAd() = default;

  [[nodiscard]] virtual const std::string& adUnitId() const = 0;
  virtual void load(const AdRequest& request) = 0;
  // True from the loaded event until the ad is shown.
  [[nodiscard]] virtual bool isLoaded() const = 0;
  // Does nothing unless the ad is loaded and no other full-screen ad of the
  // network is on screen.
  virtual void show() = 0;

  virtual AdEvent<>& onLoaded() = 0;
  virtual AdEvent<AdError>& onFailedToLoad() = 0;
  virtual AdEvent<>& onOpening() = 0;
  virtual AdEvent<>& onClosed() = 0;
};

// A full-screen ad that grants a reward when watched to its end. A show
// that cannot happen (not loaded, already shown, another ad on screen)
// reports onFailedToShow.
class RewardedAd {
 public:
  virtual ~RewardedAd() = default;

  [[nodiscard]] virtual const std::string& adUnitId() const = 0;
  virtual void load(const AdRequest& request) = 0;
  [[nodiscard]] virtual bool isLoaded() const = 0;
  virtual void show() = 0;

  virtual AdEvent<>& onLoaded() = 0;
  virtual AdEvent<AdError>& onFailedToLoad() = 0;
  virtual AdEvent<>& onOpening() = 0;
  virtual AdEvent<AdError>& onFailedToShow() = 0;
  virtual AdEvent<AdReward>& onUserEarnedReward() = 0;
  virtual AdEvent<>& onClosed() = 0;
};

class PrimaryAdNetwork {
 public:
  // The network's published test ad-unit ids: always valid and served by
  // every implementation, real or simulated. A game uses them until its own
  // ids are configured.
  static constexpr std::string_view kTestBannerId = "sim-primary-test-banner";
  static constexpr std::string_view kTestInterstitialId = "sim-primary-test-interstitial";
  static constexpr std::string_view kTestRewardedId = "sim-primary-test-rewarded";

  using InitCompletion = std::function<void(const PrimaryInitStatus&)>;

  virtual ~PrimaryAdNetwork() = default;

  // Whether the app pauses while a full-screen ad has sent it to the
  // background (matters on one mobile platform only).
  virtual void setPauseAppOnBackground(bool pause) = 0;
  virtual void setRequestConfiguration(const RequestConfiguration& configuration) = 0;
  // Starts the network; onComplete runs once it has started, in a later
  // frame, with the resulting status. Ads may be created and loaded before.
  virtual void initialise(InitCompletion onComplete, CallbackGuard guard = {}) = 0;
  // The main-thread executor: runs the continuation on the engine's main
  // thread in a later frame. Real networks may complete on other threads;
  // work that touches the game goes through here.
  virtual void runOnMainThread(std::function<void()> continuation, CallbackGuard guard = {}) = 0;

  [[nodiscard]] virtual std::shared_ptr<BannerView> createBannerView(std::string adUnitId, AdSize size,
                                                                     AdPosition position) = 0;
  [[nodiscard]] virtual std::shared_ptr<InterstitialAd> createInterstitial(std::string adUnitId) = 0;
  [[nodiscard]] virtual std::shared_ptr<RewardedAd> createRewardedAd(std::string adUnitId) = 0;
};

// ---- Secondary network ----

enum class SecondaryInitError { Internal, InvalidArgument, NetworkError };
enum class SecondaryLoadError { NotInitialised, Internal, InvalidArgument, NoFill, NetworkError, Timeout };
enum class SecondaryShowError {
  NotInitialised,
  NotReady,  // the placement has not loaded, or its ad was used
  VideoPlayerError,
  InvalidArgument,
  NetworkError,
  AlreadyShowing,  // another ad of the network is on screen
  Internal,
};

// How a show that started ended.
enum class ShowCompletion {
  Skipped,    // the player closed it before the end
  Completed,  // watched to the end
  Error,      // the show ended without finishing
};

[[nodiscard]] std::string_view secondaryErrorName(SecondaryInitError kind);
[[nodiscard]] std::string_view secondaryErrorName(SecondaryLoadError kind);
[[nodiscard]] std::string_view secondaryErrorName(SecondaryShowError kind);
[[nodiscard]] std::string_view showCompletionName(ShowCompletion completion);

// Every listener role carries its own guard: the network takes it with the
// listener pointer and drops the callbacks still on their way when the
// listener is destroyed. A listener may therefore go at any time; it needs
// no unregistering.
class SecondaryListener {
 public:
  [[nodiscard]] CallbackGuard listenerGuard() const { return lifetime_.guard(); }

 protected:
  SecondaryListener() = default;
  ~SecondaryListener() = default;

 private:
  CallbackOwner lifetime_;
};

class SecondaryInitListener : public SecondaryListener {
 public:
  virtual ~SecondaryInitListener() = default;
  virtual void onInitialisationComplete() = 0;
  virtual void onInitialisationFailed(SecondaryInitError error, const std::string& message) = 0;
};

class SecondaryLoadListener : public SecondaryListener {
 public:
  virtual ~SecondaryLoadListener() = default;
  virtual void onAdLoaded(const std::string& placementId) = 0;
  virtual void onAdFailedToLoad(const std::string& placementId, SecondaryLoadError error,
                                const std::string& message) = 0;
};

class SecondaryShowListener : public SecondaryListener {
 public:
  virtual ~SecondaryShowListener() = default;
  virtual void onShowFailed(const std::string& placementId, SecondaryShowError error, const std::string& message) = 0;
  virtual void onShowStarted(const std::string& placementId) = 0;
  virtual void onShowClicked(const std::string& placementId) = 0;
  virtual void onShowComplete(const std::string& placementId, ShowCompletion completion) = 0;
};

// Callbacks of one banner load. The guard covers both callbacks.
struct SecondaryBannerLoadOptions {
  std::function<void()> onLoaded{};
  std::function<void(const std::string& message)> onError{};
  CallbackGuard guard{};
};

// Callbacks of one banner show. The guard covers all three callbacks.
struct SecondaryBannerShowOptions {
  std::function<void()> onClicked{};
  std::function<void()> onHidden{};
  std::function<void()> onShown{};
  CallbackGuard guard{};
};

class SecondaryAdNetwork {
 public:
  virtual ~SecondaryAdNetwork() = default;

  // Starts the network; the listener (may be null) hears how it went, in a
  // later frame. Loads and shows fail until initialisation has completed.
  virtual void initialise(std::string gameId, bool testMode, SecondaryInitListener* listener) = 0;
  [[nodiscard]] virtual bool isInitialised() const = 0;

  // Loads a placement. A null listener loads without reporting the outcome.
  virtual void load(std::string placementId, SecondaryLoadListener* listener) = 0;
  // Shows a loaded placement; a show uses up the loaded ad, so the placement
  // must be loaded again before its next show. Without a loaded ad the
  // listener hears onShowFailed. A null listener shows without reporting.
  virtual void show(std::string placementId, SecondaryShowListener* listener) = 0;

  // The network's one banner. Its position applies from the next show.
  virtual void setBannerPosition(AdPosition position) = 0;
  virtual void loadBanner(std::string placementId, SecondaryBannerLoadOptions options) = 0;
  // Shows the banner once the placement has loaded; does nothing before.
  virtual void showBanner(std::string placementId, SecondaryBannerShowOptions options) = 0;
  // Takes the banner off screen; the options of its last show hear onHidden.
  virtual void hideBanner() = 0;
};

}  // namespace hauler
