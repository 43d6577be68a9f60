#include "engine/simulated_ad_networks.h"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <map>
#include <set>
#include <tuple>
#include <utility>

namespace hauler {
namespace detail {

// Answers waiting for their frame. An answer is due once the real time has
// reached its due time, and only in an update after the one (if any) during
// which it was posted: a handler that asks for something new during an
// update hears back in a later one.
class AdCallbackQueue {
 public:
  // The due time counts from the clock of the last update, not from the moment of the call: at
  // clock 10 s a delay of 0.5 s is due at 10.5 s. Negative delays become 0.
  void post(double delaySeconds, std::function<void()> fn) {
    const Ticks delay = std::max<Ticks>(0, secondsToTicks(delaySeconds));
    items_.push_back({now_ + delay, updates_, nextOrder_++, std::move(fn)});
  }

  // Delivers all answers that are due. Time passed in may jump forward by any amount; answers
  // still come out by due time and then by posting order.
  void update(Ticks now) {
    // An update from inside a callback changes nothing: the outer one is
    // still delivering and everything queued now waits for the next frame.
    if (delivering_) return;
    delivering_ = true;
    // Clears the flag on every way out, also when a callback throws; otherwise later updates would
    // return at once.
    struct Done {
      bool& flag;
      ~Done() { flag = false; }
    } done{delivering_};

    // The clock does not run backwards; an earlier time than before leaves it where it was.
    now_ = std::max(now_, now);
    // Raised before the scan so that older answers qualify. One posted after update 3 carries 3
    // and may run in update 4; one posted by a callback in update 4 carries 4 and has to wait.
    ++updates_;
    // One at a time, earliest first: a callback may queue more answers or
    // make earlier ones moot (an unregistered listener), so the list is
    // looked at afresh after each.
    for (;;) {
      auto next = items_.end();
      for (auto it = items_.begin(); it != items_.end(); ++it) {
        if (it->due > now_ || it->postedIn >= updates_) continue;
        if (next == items_.end() || std::tie(it->due, it->order) < std::tie(next->due, next->order)) next = it;
      }
      if (next == items_.end()) break;
      // Moved out and erased before the call, because the callback may post, which can reallocate
      // items_ and invalidate the iterator.
      std::function<void()> fn = std::move(next->fn);
      items_.erase(next);
      fn();
    }
  }

  [[nodiscard]] int pending() const { return static_cast<int>(items_.size()); }

 private:
  struct Item {
    Ticks due;
    // Value of updates_ at posting time; it keeps an answer out of the update that posted it.
    std::uint64_t postedIn;
    // Breaks ties between equal due times, so answers are delivered first in, first out.
    std::uint64_t order;
    std::function<void()> fn;
  };
  std::vector<Item> items_;
  Ticks now_ = 0;
  std::uint64_t updates_ = 0;
  std::uint64_t nextOrder_ = 0;
  bool delivering_ = false;
};

// A plain prefix match, so "secondary.load" also counts "secondary.loadBanner" lines. Add more of
// the line, such as " placement=", to separate them.
int countWithPrefix(const std::vector<std::string>& lines, std::string_view prefix) {
  return static_cast<int>(
      std::count_if(lines.begin(), lines.end(), [prefix](const std::string& l) { return l.starts_with(prefix); }));
}

std::string_view yesNo(bool b) { return b ? "yes" : "no"; }

std::string requestNote(const AdRequest& request) {
  if (request.empty()) return {};
  return " keywords=" + std::to_string(request.keywords().size()) +
         " extras=" + std::to_string(request.extras().size());
}

// Suffix for the events log. An answer without a receiver is still recorded, so a test can see
// that it was due and went nowhere.
std::string_view unheard(bool heard) { return heard ? "" : " (unheard)"; }

// ---- Primary ----

using PrimaryNet = SimulatedPrimaryNetwork;

class SimulatedBannerView;

// State shared by the primary network and its ads. The network owns it and ads hold weak pointers,
// so an ad that outlives the network does nothing when called. Queued callbacks capture a raw
// pointer: the queue is a member of the core, and a shared pointer there would form a cycle and
// keep the core alive.
struct SimulatedPrimaryCore {
  struct Screen {
    PrimaryNet::FullScreenAdState state;
    std::function<void()> onClose;  // keeps the ad alive while it is on screen
    // Tells one showing from the next, so a late auto-close cannot hit the wrong ad.
    std::uint64_t id = 0;
  };

  AdCallbackQueue queue;
  SimulatedAdLatency latency;
  PrimaryNet::InitOutcome initOutcome = PrimaryNet::InitOutcome::Ready;
  // Answer for a kind once its script is used up; a kind without an entry fills.
  std::map<PrimaryNet::AdKind, PrimaryNet::LoadOutcome> standingLoads;
  // Answers used once each, front first, before the standing one.
  std::map<PrimaryNet::AdKind, std::deque<PrimaryNet::LoadOutcome>> scriptedLoads;
  PrimaryNet::RewardedShowOutcome rewardedShow = PrimaryNet::RewardedShowOutcome::watchedToEnd();
  AdReward reward{"Reward", 1};
  // Delay after which an ad closes itself. When empty, the ad stays until closeFullScreenAd().
  std::optional<double> autoClose;

  std::vector<std::string> journal;
  std::vector<std::string> events;
  bool pauseAppOnBackground = false;
  RequestConfiguration configuration;
  bool initialised = false;
  // One counter for banners, interstitials and rewarded ads, so a serial is unique across kinds
  // within a network.
  int nextSerial = 1;
  // Strong references: a banner stays listed, and alive, until destroy() is called, even if its
  // creator lets go of it.
  std::vector<std::shared_ptr<SimulatedBannerView>> banners;
  std::optional<Screen> screen;
  std::uint64_t nextScreenId = 1;

  void call(std::string text) { journal.push_back(std::move(text)); }
  void event(std::string text) { events.push_back(std::move(text)); }

  // Takes one answer, so each call uses up a scripted entry. With a script of one no-fill and a
  // standing fill, the first load fails and later ones fill.
  PrimaryNet::LoadOutcome nextLoad(PrimaryNet::AdKind kind) {
    auto& script = scriptedLoads[kind];
    if (!script.empty()) {
      PrimaryNet::LoadOutcome next = std::move(script.front());
      script.pop_front();
      return next;
    }
    auto it = standingLoads.find(kind);
    return it != standingLoads.end() ? it->second : PrimaryNet::LoadOutcome::fill();
  }

  // Occupies the screen at once, though the opening event comes later through the queue. Callers
  // must have checked that the screen is free, because an existing one would be replaced without
  // its onClose.
  void openScreen(PrimaryNet::FullScreenAdState state, std::function<void()> onClose) {
    const std::uint64_t id = nextScreenId++;
    screen = Screen{std::move(state), std::move(onClose), id};
    if (autoClose)
      queue.post(*autoClose, [this, id] {
        // The ad may have been closed by hand and another opened before the timer fires. If ad 1
        // set the timer and ad 2 is now showing, the ids differ and ad 2 stays.
        if (screen && screen->id == id) closeScreen();
      });
  }

  // The screen is emptied before onClose runs, so code reached from there already sees it free.
  // Returns false when nothing was showing.
  bool closeScreen() {
    if (!screen) return false;
    Screen closing = std::move(*screen);
    screen.reset();
    closing.onClose();
    return true;
  }
};

// Logs before raising, so anything the handler itself causes to be logged comes after this line.
// Whether the event was heard is judged at delivery, by the number of subscribers at that moment.
template <class... Args>
void raiseAndRecord(SimulatedPrimaryCore& core, AdEventSource<Args...>& event, const std::string& text,
                    const Args&... args) {
  core.event(text + std::string(unheard(event.subscriberCount() > 0)));
  event.raise(args...);
}

// A banner whose answers are queued in the core. It uses shared_from_this(), so it must be owned
// by a shared_ptr, as createBannerView arranges.
class SimulatedBannerView final : public BannerView, public std::enable_shared_from_this<SimulatedBannerView> {
 public:
  SimulatedBannerView(std::weak_ptr<SimulatedPrimaryCore> core, int serial, std::string adUnitId, AdSize size,
                      AdPosition position)
      : core_(std::move(core)), serial_(serial), adUnitId_(std::move(adUnitId)), size_(size), position_(position) {}

  [[nodiscard]] const std::string& adUnitId() const override { return adUnitId_; }
  [[nodiscard]] AdSize size() const override { return size_; }
  [[nodiscard]] AdPosition position() const override { return position_; }
  [[nodiscard]] int serial() const { return serial_; }

  // A load on a destroyed banner is logged with a note but takes no scripted answer, so the next
  // real load still gets it.
  void load(const AdRequest& request) override {
    auto core = core_.lock();
    if (!core) return;
    core->call(label("load") + requestNote(request) + destroyedNote());
    if (destroyed_) return;
    const PrimaryNet::LoadOutcome outcome = core->nextLoad(PrimaryNet::AdKind::Banner);
    // Holding self keeps the view alive until its answer is delivered.
    core->queue.post(core->latency.load, [self = shared_from_this(), outcome, c = core.get()] {
      // The banner may have been destroyed while the answer was waiting; it then stays silent and
      // is not even logged as an event.
      if (self->destroyed_) return;
      if (outcome.fills) {
        self->loaded_ = true;
        raiseAndRecord(*c, self->loadedEvent_, self->label("loaded"));
      } else {
        // A failed load leaves loaded_ alone, so a banner that had filled before still counts as
        // loaded.
        raiseAndRecord(*c, self->failedEvent_, self->label("failedToLoad") + " " + outcome.error.text(), outcome.error);
      }
    });
  }

  void show() override { setVisible(true, "show"); }
  void hide() override { setVisible(false, "hide"); }
  [[nodiscard]] bool isVisible() const override { return visible_; }
  [[nodiscard]] bool isLoaded() const override { return loaded_; }

  // A repeated call is logged with "(destroyed)" and changes nothing.
  void destroy() override {
    auto core = core_.lock();
    if (!core) return;
    core->call(label("destroy") + destroyedNote());
    if (destroyed_) return;
    destroyed_ = true;
    visible_ = false;
    // Kept as the last step: it drops the network's reference, which may be the last one to this
    // view, so no member may be used after it.
    std::erase_if(core->banners, [this](const auto& b) { return b.get() == this; });
  }

  AdEvent<>& onLoaded() override { return loadedEvent_; }
  AdEvent<AdError>& onFailedToLoad() override { return failedEvent_; }

 private:
  [[nodiscard]] std::string label(std::string_view what) const {
    return "banner." + std::string(what) + " id=" + adUnitId_;
  }
  [[nodiscard]] std::string destroyedNote() const { return destroyed_ ? " (destroyed)" : ""; }

  // Every call is logged, but a destroyed banner keeps the hidden state that destroy() gave it.
  void setVisible(bool visible, std::string_view what) {
    auto core = core_.lock();
    if (!core) return;
    core->call(label(what) + destroyedNote());
    if (!destroyed_) visible_ = visible;
  }

  std::weak_ptr<SimulatedPrimaryCore> core_;
  int serial_;
  std::string adUnitId_;
  AdSize size_;
  AdPosition position_;
  bool visible_ = true;  // a new view is on screen until hidden
  bool loaded_ = false;
  bool destroyed_ = false;
  AdEventSource<> loadedEvent_;
  AdEventSource<AdError> failedEvent_;
};

// What interstitials and rewarded ads have in common: identity, the loaded
// state and the load answers.
template <class Interface>
class SimulatedFullScreenAd : public Interface, public std::enable_shared_from_this<SimulatedFullScreenAd<Interface>> {
 public:
  SimulatedFullScreenAd(std::weak_ptr<SimulatedPrimaryCore> core, PrimaryNet::AdKind kind, int serial,
                        std::string adUnitId)
      : core_(std::move(core)), kind_(kind), serial_(serial), adUnitId_(std::move(adUnitId)) {}

  [[nodiscard]] const std::string& adUnitId() const override { return adUnitId_; }
  [[nodiscard]] bool isLoaded() const override { return loaded_; }

  void load(const AdRequest& request) override {
    auto core = core_.lock();
    if (!core) return;
    core->call(label("load") + requestNote(request));
    const PrimaryNet::LoadOutcome outcome = core->nextLoad(kind_);
    core->queue.post(core->latency.load, [self = this->shared_from_this(), outcome, c = core.get()] {
      if (outcome.fills) {
        self->loaded_ = true;
        self->shownSinceLoad_ = false;
        raiseAndRecord(*c, self->loadedEvent_, self->label("loaded"));
      } else {
        raiseAndRecord(*c, self->failedEvent_, self->label("failedToLoad") + " " + outcome.error.text(), outcome.error);
      }
    });
  }

  AdEvent<>& onLoaded() override { return loadedEvent_; }
  AdEvent<AdError>& onFailedToLoad() override { return failedEvent_; }
  AdEvent<>& onOpening() override { return openingEvent_; }
  AdEvent<>& onClosed() override { return closedEvent_; }

 protected:
  [[nodiscard]] std::string label(std::string_view what) const {
    return std::string(kind_ == PrimaryNet::AdKind::Rewarded ? "rewarded." : "interstitial.") + std::string(what) +
           " id=" + adUnitId_;
  }
  [[nodiscard]] PrimaryNet::FullScreenAdState screenState() const { return {kind_, serial_, adUnitId_}; }

  // Takes the screen: opening in a later frame, then whatever onClose
  // queues when the player closes the ad.
  void open(SimulatedPrimaryCore& core, std::function<void(SimulatedPrimaryCore&)> onClose) {
    // Used up immediately, before any event goes out, so a second show without a new load is
    // refused.
    loaded_ = false;
    shownSinceLoad_ = true;
    auto self = this->shared_from_this();
    // Queued before openScreen() can queue an auto-close. If both are due at the same time,
    // opening is therefore delivered first.
    core.queue.post(core.latency.event,
                    [self, c = &core] { raiseAndRecord(*c, self->openingEvent_, self->label("opening")); });
    // The callback is stored in the screen and holds the ad through its captures, so the caller
    // may drop its own pointer while the ad is showing.
    core.openScreen(screenState(), [c = &core, onClose = std::move(onClose)] { onClose(*c); });
  }

  void raiseClosed(SimulatedPrimaryCore& core) { raiseAndRecord(core, closedEvent_, label("closed")); }

  std::weak_ptr<SimulatedPrimaryCore> core_;
  PrimaryNet::AdKind kind_;
  int serial_;
  std::string adUnitId_;
  bool loaded_ = false;
  bool shownSinceLoad_ = false;
  AdEventSource<> loadedEvent_;
  AdEventSource<AdError> failedEvent_;
  AdEventSource<> openingEvent_;
  AdEventSource<> closedEvent_;
};

class SimulatedInterstitial final : public SimulatedFullScreenAd<InterstitialAd> {
 public:
  using SimulatedFullScreenAd::SimulatedFullScreenAd;

  // Refused shows leave only a journal line; no event reports them, so callers should test
  // isLoaded() first.
  void show() override {
    auto core = core_.lock();
    if (!core) return;
    if (!loaded_) {
      core->call(label("show") + " (not loaded)");
      return;
    }
    if (core->screen) {
      core->call(label("show") + " (another ad on screen)");
      return;
    }
    core->call(label("show"));
    auto self = std::static_pointer_cast<SimulatedInterstitial>(shared_from_this());
    // Runs when the screen closes and only queues the closed event. If the close came from the
    // auto-close timer, the event waits for a later update even with zero latency.
    open(*core, [self](SimulatedPrimaryCore& c) {
      c.queue.post(c.latency.event, [self, cp = &c] { self->raiseClosed(*cp); });
    });
  }
};

class SimulatedRewardedAd final : public SimulatedFullScreenAd<RewardedAd> {
 public:
  using SimulatedFullScreenAd::SimulatedFullScreenAd;

  // Unlike the interstitial, a refused show is answered with a failed-to-show event. Checks run in
  // order: loaded, then screen free, then the outcome set for rewarded shows.
  void show() override {
    auto core = core_.lock();
    if (!core) return;
    if (!loaded_) {
      core->call(label("show") + " (not loaded)");
      // shownSinceLoad_ separates an ad that was used from one that never filled; both have
      // loaded_ false.
      failToShow(*core, shownSinceLoad_ ? AdError{AdErrorKind::AlreadyUsed, "The ad has already been shown"}
                                        : AdError{AdErrorKind::NotReady, "The ad has not loaded"});
      return;
    }
    if (core->screen) {
      core->call(label("show") + " (another ad on screen)");
      // The ad stays loaded in this case and can be shown once the screen is free.
      failToShow(*core, {AdErrorKind::AnotherAdShowing, "Another full-screen ad is on screen"});
      return;
    }
    core->call(label("show"));
    const PrimaryNet::RewardedShowOutcome outcome = core->rewardedShow;
    if (!outcome.shows) {
      // A show that fails by its set outcome still uses the ad up, so the next attempt reports
      // AlreadyUsed until a new load fills.
      loaded_ = false;
      shownSinceLoad_ = true;
      failToShow(*core, outcome.error);
      return;
    }
    auto self = std::static_pointer_cast<SimulatedRewardedAd>(shared_from_this());
    // Outcome and reward are copied when the show starts; changing either while the ad is on
    // screen affects only later shows.
    open(*core, [self, earns = outcome.earnsReward, reward = core->reward](SimulatedPrimaryCore& c) {
      c.queue.post(c.latency.event, [self, earns, reward, cp = &c] {
        // The reward is raised before closed and in the same callback, so a handler for closed can
        // already rely on it. An ad closed early raises closed alone.
        if (earns)
          raiseAndRecord(*cp, self->rewardEvent_,
                         self->label("earnedReward") + " " + reward.type + " x" + std::to_string(reward.amount),
                         reward);
        self->raiseClosed(*cp);
      });
    });
  }

  AdEvent<AdError>& onFailedToShow() override { return failedToShowEvent_; }
  AdEvent<AdReward>& onUserEarnedReward() override { return rewardEvent_; }

 private:
  // Answers through the queue, so a handler is not called from inside show().
  void failToShow(SimulatedPrimaryCore& core, AdError error) {
    auto self = std::static_pointer_cast<SimulatedRewardedAd>(shared_from_this());
    core.queue.post(core.latency.event, [self, error = std::move(error), c = &core] {
      raiseAndRecord(*c, self->failedToShowEvent_, self->label("failedToShow") + " " + error.text(), error);
    });
  }

  AdEventSource<AdError> failedToShowEvent_;
  AdEventSource<AdReward> rewardEvent_;
};

// ---- Secondary ----

using SecondaryNet = SimulatedSecondaryNetwork;

// State of the secondary network. Listeners are raw pointers it does not own, so each is stored
// with a guard, which tell() asks just before it uses the pointer.
struct SimulatedSecondaryCore {
  struct Screen {
    std::string placementId;
    SecondaryShowListener* listener = nullptr;
    CallbackGuard guard;
    // Decided when the show starts and reported when the ad closes.
    ShowCompletion completion = ShowCompletion::Completed;
    std::uint64_t id = 0;
  };

  AdCallbackQueue queue;
  SimulatedAdLatency latency;
  SecondaryNet::InitOutcome initOutcome = SecondaryNet::InitOutcome::completes();
  SecondaryNet::LoadOutcome defaultLoad = SecondaryNet::LoadOutcome::fill();
  // Standing answers by placement, used after that placement's script and before defaultLoad.
  std::map<std::string, SecondaryNet::LoadOutcome, std::less<>> loadFor;
  std::map<std::string, std::deque<SecondaryNet::LoadOutcome>, std::less<>> scriptedLoads;
  SecondaryNet::ShowOutcome defaultShow = SecondaryNet::ShowOutcome::endsWith(ShowCompletion::Completed);
  std::map<std::string, SecondaryNet::ShowOutcome, std::less<>> showFor;
  std::optional<double> autoClose;

  std::vector<std::string> journal;
  std::vector<std::string> events;
  std::string gameId;
  bool testMode = false;
  bool initialised = false;
  // Placements with an ad to show. Being a set, two fills of one placement still allow only a
  // single show.
  std::set<std::string, std::less<>> ready;
  std::optional<Screen> screen;
  std::uint64_t nextScreenId = 1;

  AdPosition bannerPosition = AdPosition::Top;
  std::optional<std::string> bannerPlacement;  // the placement the banner has loaded
  bool bannerVisible = false;
  // Position taken at the last show; a later change of bannerPosition does not move a banner that
  // is already visible.
  AdPosition bannerShownAt = AdPosition::Top;
  // Kept because hide and click answers go to the callbacks given with that show.
  SecondaryBannerShowOptions bannerShow;  // of the last show

  void call(std::string text) { journal.push_back(std::move(text)); }

  // Looks in the script, then the placement's standing answer, then the default. Full-screen and
  // banner loads draw from the same script when they use the same placement id.
  SecondaryNet::LoadOutcome nextLoad(const std::string& placementId) {
    auto scripted = scriptedLoads.find(placementId);
    if (scripted != scriptedLoads.end() && !scripted->second.empty()) {
      SecondaryNet::LoadOutcome next = std::move(scripted->second.front());
      scripted->second.pop_front();
      return next;
    }
    auto it = loadFor.find(placementId);
    return it != loadFor.end() ? it->second : defaultLoad;
  }

  SecondaryNet::ShowOutcome showOutcome(const std::string& placementId) const {
    auto it = showFor.find(placementId);
    return it != showFor.end() ? it->second : defaultShow;
  }

  // Records the answer and hands it to the listener if it is still there.
  template <class Listener, class Fn>
  void tell(Listener* listener, const CallbackGuard& guard, const std::string& text, Fn&& fn) {
    // Evaluated at delivery, so a listener whose guard has closed since the call is not touched.
    // The null test comes first.
    const bool heard = listener != nullptr && guard.allows();
    events.push_back(text + std::string(unheard(heard)));
    if (heard) fn(*listener);
  }

  // Same rule for a plain callback, where an empty function counts as unheard.
  void tell(const std::function<void()>& fn, const CallbackGuard& guard, const std::string& text) {
    const bool heard = fn && guard.allows();
    events.push_back(text + std::string(unheard(heard)));
    if (heard) fn();
  }

  // Frees the screen now and reports completion later, so another ad can be shown before the
  // listener of this one hears that it ended.
  void closeScreen() {
    if (!screen) return;
    Screen closing = std::move(*screen);
    screen.reset();
    queue.post(latency.event, [this, closing] {
      tell(closing.listener, closing.guard,
           "secondary.showComplete placement=" + closing.placementId + " " +
               std::string(showCompletionName(closing.completion)),
           [&](SecondaryShowListener& l) { l.onShowComplete(closing.placementId, closing.completion); });
    });
  }
};

// Gives "name: message", or just the name when the message is empty.
template <class Error>
std::string errorText(Error error, const std::string& message) {
  std::string out(secondaryErrorName(error));
  if (!message.empty()) out += ": " + message;
  return out;
}

constexpr std::string_view kNotInitialised = "The network has not been initialised";
constexpr std::string_view kEmptyPlacement = "The placement id is empty";

}  // namespace detail

using detail::SimulatedPrimaryCore;
using detail::SimulatedSecondaryCore;

// ---- SimulatedPrimaryNetwork ----

SimulatedPrimaryNetwork::LoadOutcome SimulatedPrimaryNetwork::LoadOutcome::fill() { return {}; }
SimulatedPrimaryNetwork::LoadOutcome SimulatedPrimaryNetwork::LoadOutcome::noFill() {
  return fail(AdErrorKind::NoFill, "No ad available for this request");
}
SimulatedPrimaryNetwork::LoadOutcome SimulatedPrimaryNetwork::LoadOutcome::offline() {
  return fail(AdErrorKind::NetworkError, "No network connection");
}
SimulatedPrimaryNetwork::LoadOutcome SimulatedPrimaryNetwork::LoadOutcome::fail(AdErrorKind kind, std::string message) {
  return {false, {kind, std::move(message)}};
}

SimulatedPrimaryNetwork::RewardedShowOutcome SimulatedPrimaryNetwork::RewardedShowOutcome::watchedToEnd() { return {}; }
SimulatedPrimaryNetwork::RewardedShowOutcome SimulatedPrimaryNetwork::RewardedShowOutcome::closedEarly() {
  return {true, false, {}};
}
SimulatedPrimaryNetwork::RewardedShowOutcome SimulatedPrimaryNetwork::RewardedShowOutcome::failsToShow(
    AdErrorKind kind, std::string message) {
  return {false, false, {kind, std::move(message)}};
}

SimulatedPrimaryNetwork::SimulatedPrimaryNetwork() : core_(std::make_shared<SimulatedPrimaryCore>()) {}
// Releasing the core discards answers still in its queue. Ads that callers still hold then find
// their weak pointer expired and ignore load and show.
SimulatedPrimaryNetwork::~SimulatedPrimaryNetwork() = default;

void SimulatedPrimaryNetwork::setPauseAppOnBackground(bool pause) {
  core_->call(std::string("primary.pauseAppOnBackground ") + (pause ? "on" : "off"));
  core_->pauseAppOnBackground = pause;
}

void SimulatedPrimaryNetwork::setRequestConfiguration(const RequestConfiguration& configuration) {
  core_->call("primary.requestConfiguration childDirected=" + std::string(detail::yesNo(configuration.childDirected)));
  core_->configuration = configuration;
}

// The outcome is read now and reported after the latency; NeverCompletes leaves a journal line and
// no answer. Nothing in the primary half requires initialisation before ads are created or loaded;
// the flag is only reported by isInitialised().
void SimulatedPrimaryNetwork::initialise(InitCompletion onComplete, CallbackGuard guard) {
  core_->call("primary.initialise");
  const InitOutcome outcome = core_->initOutcome;
  if (outcome == InitOutcome::NeverCompletes) return;
  core_->queue.post(core_->latency.initialise,
                    [c = core_.get(), outcome, onComplete = std::move(onComplete), guard = std::move(guard)] {
                      PrimaryInitStatus status;
                      status.ready = outcome == InitOutcome::Ready;
                      status.description = status.ready ? "Ready" : "Not ready: the ad servers could not be reached";
                      // Set even when nobody hears the answer. A not-ready result does not clear
                      // an earlier success.
                      if (status.ready) c->initialised = true;
                      const bool heard = onComplete && guard.allows();
                      c->event(std::string("primary.initialised ") + (status.ready ? "ready" : "notReady") +
                               std::string(detail::unheard(heard)));
                      if (heard) onComplete(status);
                    });
}

// Queues the continuation, so it runs from a later update() on the thread that calls it, provided
// the guard still allows it.
void SimulatedPrimaryNetwork::runOnMainThread(std::function<void()> continuation, CallbackGuard guard) {
  core_->call("primary.runOnMainThread");
  core_->queue.post(core_->latency.event,
                    [c = core_.get(), continuation = std::move(continuation), guard = std::move(guard)] {
                      const bool heard = continuation && guard.allows();
                      c->event("primary.mainThread" + std::string(detail::unheard(heard)));
                      if (heard) continuation();
                    });
}

std::shared_ptr<BannerView> SimulatedPrimaryNetwork::createBannerView(std::string adUnitId, AdSize size,
                                                                      AdPosition position) {
  core_->call("banner.create id=" + adUnitId + " size=" + std::string(adSizeName(size)) +
              " pos=" + std::string(adPositionName(position)));
  auto view =
      std::make_shared<detail::SimulatedBannerView>(core_, core_->nextSerial++, std::move(adUnitId), size, position);
  core_->banners.push_back(view);
  return view;
}

// The network keeps no reference to full-screen ads. Apart from the caller, only queued answers
// and the open screen hold one.
std::shared_ptr<InterstitialAd> SimulatedPrimaryNetwork::createInterstitial(std::string adUnitId) {
  core_->call("interstitial.create id=" + adUnitId);
  return std::make_shared<detail::SimulatedInterstitial>(core_, AdKind::Interstitial, core_->nextSerial++,
                                                         std::move(adUnitId));
}

std::shared_ptr<RewardedAd> SimulatedPrimaryNetwork::createRewardedAd(std::string adUnitId) {
  core_->call("rewarded.create id=" + adUnitId);
  return std::make_shared<detail::SimulatedRewardedAd>(core_, AdKind::Rewarded, core_->nextSerial++,
                                                       std::move(adUnitId));
}

// Both forms feed the same queue and clock, so seconds and ticks must be measured from the same
// starting point.
void SimulatedPrimaryNetwork::update(double realSecondsNow) { updateTicks(secondsToTicks(realSecondsNow)); }
void SimulatedPrimaryNetwork::updateTicks(Ticks realNow) { core_->queue.update(realNow); }
int SimulatedPrimaryNetwork::pendingCallbacks() const { return core_->queue.pending(); }

void SimulatedPrimaryNetwork::setLatency(const SimulatedAdLatency& latency) { core_->latency = latency; }
const SimulatedAdLatency& SimulatedPrimaryNetwork::latency() const { return core_->latency; }
void SimulatedPrimaryNetwork::setInitOutcome(InitOutcome outcome) { core_->initOutcome = outcome; }
void SimulatedPrimaryNetwork::setLoadOutcome(AdKind kind, LoadOutcome outcome) {
  core_->standingLoads[kind] = std::move(outcome);
}
// Appends to what is left of an earlier script instead of replacing it.
void SimulatedPrimaryNetwork::scriptNextLoads(AdKind kind, std::vector<LoadOutcome> outcomes) {
  auto& script = core_->scriptedLoads[kind];
  for (auto& o : outcomes) script.push_back(std::move(o));
}
void SimulatedPrimaryNetwork::setRewardedShowOutcome(RewardedShowOutcome outcome) {
  core_->rewardedShow = std::move(outcome);
}
void SimulatedPrimaryNetwork::setReward(AdReward reward) { core_->reward = std::move(reward); }
// Read when an ad opens, so an ad already on screen keeps the timer it started with, or none.
void SimulatedPrimaryNetwork::setAutoClose(std::optional<double> seconds) { core_->autoClose = seconds; }

const std::vector<std::string>& SimulatedPrimaryNetwork::journal() const { return core_->journal; }
int SimulatedPrimaryNetwork::countCalls(std::string_view prefix) const {
  return detail::countWithPrefix(core_->journal, prefix);
}
const std::vector<std::string>& SimulatedPrimaryNetwork::events() const { return core_->events; }
int SimulatedPrimaryNetwork::countEvents(std::string_view prefix) const {
  return detail::countWithPrefix(core_->events, prefix);
}
// Empties both logs only; queued answers, settings and ad state carry on.
void SimulatedPrimaryNetwork::clearJournal() {
  core_->journal.clear();
  core_->events.clear();
}

bool SimulatedPrimaryNetwork::pauseAppOnBackground() const { return core_->pauseAppOnBackground; }
const RequestConfiguration& SimulatedPrimaryNetwork::requestConfiguration() const { return core_->configuration; }
bool SimulatedPrimaryNetwork::isInitialised() const { return core_->initialised; }

// A snapshot by value, in creation order and without destroyed banners. Later changes to a banner
// do not show in it.
std::vector<SimulatedPrimaryNetwork::BannerState> SimulatedPrimaryNetwork::banners() const {
  std::vector<BannerState> out;
  out.reserve(core_->banners.size());
  for (const auto& b : core_->banners)
    out.push_back({b->serial(), b->adUnitId(), b->size(), b->position(), b->isVisible(), b->isLoaded()});
  return out;
}

std::optional<SimulatedPrimaryNetwork::FullScreenAdState> SimulatedPrimaryNetwork::fullScreenAd() const {
  if (!core_->screen) return std::nullopt;
  return core_->screen->state;
}

bool SimulatedPrimaryNetwork::closeFullScreenAd() { return core_->closeScreen(); }

// ---- SimulatedSecondaryNetwork ----

SimulatedSecondaryNetwork::InitOutcome SimulatedSecondaryNetwork::InitOutcome::completes() { return {}; }
SimulatedSecondaryNetwork::InitOutcome SimulatedSecondaryNetwork::InitOutcome::fails(SecondaryInitError error,
                                                                                     std::string message) {
  return {Kind::Fails, error, std::move(message)};
}
SimulatedSecondaryNetwork::InitOutcome SimulatedSecondaryNetwork::InitOutcome::neverCompletes() {
  // The error here has no effect, because initialise() reads it only for the Fails kind.
  return {Kind::NeverCompletes, SecondaryInitError::Internal, {}};
}

SimulatedSecondaryNetwork::LoadOutcome SimulatedSecondaryNetwork::LoadOutcome::fill() { return {}; }
SimulatedSecondaryNetwork::LoadOutcome SimulatedSecondaryNetwork::LoadOutcome::noFill() {
  return fail(SecondaryLoadError::NoFill, "No ad available for this placement");
}
SimulatedSecondaryNetwork::LoadOutcome SimulatedSecondaryNetwork::LoadOutcome::offline() {
  return fail(SecondaryLoadError::NetworkError, "No network connection");
}
SimulatedSecondaryNetwork::LoadOutcome SimulatedSecondaryNetwork::LoadOutcome::fail(SecondaryLoadError error,
                                                                                    std::string message) {
  return {false, error, std::move(message)};
}

SimulatedSecondaryNetwork::ShowOutcome SimulatedSecondaryNetwork::ShowOutcome::endsWith(ShowCompletion completion) {
  // The error here is filler, since show() reads it only when the ad does not show.
  return {true, completion, SecondaryShowError::Internal, {}};
}
SimulatedSecondaryNetwork::ShowOutcome SimulatedSecondaryNetwork::ShowOutcome::failsToShow(SecondaryShowError error,
                                                                                           std::string message) {
  return {false, ShowCompletion::Error, error, std::move(message)};
}

SimulatedSecondaryNetwork::SimulatedSecondaryNetwork() : core_(std::make_shared<SimulatedSecondaryCore>()) {}
SimulatedSecondaryNetwork::~SimulatedSecondaryNetwork() = default;

// The network counts as initialised when the answer is delivered, not when this returns. Loads
// made in between are refused with NotInitialised.
void SimulatedSecondaryNetwork::initialise(std::string gameId, bool testMode, SecondaryInitListener* listener) {
  auto* c = core_.get();
  c->call("secondary.initialise game=" + gameId + " test=" + std::string(detail::yesNo(testMode)) +
          " listener=" + std::string(detail::yesNo(listener != nullptr)));
  // Taken now, while the listener is certainly there, and asked again when the answer is
  // delivered.
  const CallbackGuard guard = listener ? listener->listenerGuard() : CallbackGuard{};
  auto complete = [c, listener, guard] {
    c->initialised = true;
    c->tell(listener, guard, "secondary.initialised", [](SecondaryInitListener& l) { l.onInitialisationComplete(); });
  };
  auto fail = [c, listener, guard](SecondaryInitError error, std::string message) {
    c->queue.post(c->latency.initialise, [c, listener, guard, error, message = std::move(message)] {
      c->tell(listener, guard, "secondary.initialisationFailed " + detail::errorText(error, message),
              [&](SecondaryInitListener& l) { l.onInitialisationFailed(error, message); });
    });
  };

  // Once initialised, a further call completes again whatever outcome is set, and it keeps the
  // first game id and test mode.
  if (c->initialised) {
    c->queue.post(c->latency.initialise, complete);
    return;
  }
  c->gameId = gameId;
  c->testMode = testMode;
  // An empty id fails before the set outcome is looked at, even if that outcome is to complete or
  // to stay silent.
  if (gameId.empty()) {
    fail(SecondaryInitError::InvalidArgument, "The game id is empty");
    return;
  }
  switch (c->initOutcome.kind) {
    case InitOutcome::Kind::Completes: c->queue.post(c->latency.initialise, complete); break;
    case InitOutcome::Kind::Fails: fail(c->initOutcome.error, c->initOutcome.message); break;
    case InitOutcome::Kind::NeverCompletes: break;
  }
}

bool SimulatedSecondaryNetwork::isInitialised() const { return core_->initialised; }

// Refusals for a missing initialisation or an empty id come after latency.event and use no
// scripted answer. Accepted requests take one and answer after latency.load.
void SimulatedSecondaryNetwork::load(std::string placementId, SecondaryLoadListener* listener) {
  auto* c = core_.get();
  c->call("secondary.load placement=" + placementId + " listener=" + std::string(detail::yesNo(listener != nullptr)));
  const CallbackGuard guard = listener ? listener->listenerGuard() : CallbackGuard{};
  auto fail = [c, listener, guard, placementId](double delay, SecondaryLoadError error, std::string message,
                                                bool clearsReady) {
    c->queue.post(delay, [c, listener, guard, placementId, error, message = std::move(message), clearsReady] {
      // A real load that fails also removes an ad the placement already had; a refused call does
      // not. The removal happens at delivery, so until then the placement can still be shown.
      if (clearsReady) c->ready.erase(placementId);
      c->tell(listener, guard,
              "secondary.failedToLoad placement=" + placementId + " " + detail::errorText(error, message),
              [&](SecondaryLoadListener& l) { l.onAdFailedToLoad(placementId, error, message); });
    });
  };

  if (!c->initialised) {
    fail(c->latency.event, SecondaryLoadError::NotInitialised, std::string(detail::kNotInitialised), false);
    return;
  }
  if (placementId.empty()) {
    fail(c->latency.event, SecondaryLoadError::InvalidArgument, std::string(detail::kEmptyPlacement), false);
    return;
  }
  const LoadOutcome outcome = c->nextLoad(placementId);
  if (!outcome.fills) {
    fail(c->latency.load, outcome.error, outcome.message, true);
    return;
  }
  c->queue.post(c->latency.load, [c, listener, guard, placementId] {
    // Ready only from this moment and before the listener hears of it, so the listener may call
    // show() directly.
    c->ready.insert(placementId);
    c->tell(listener, guard, "secondary.loaded placement=" + placementId,
            [&](SecondaryLoadListener& l) { l.onAdLoaded(placementId); });
  });
}

// Checks run in order: initialised, screen free, placement ready, then the set outcome. The first
// three refusals leave a ready ad in place.
void SimulatedSecondaryNetwork::show(std::string placementId, SecondaryShowListener* listener) {
  auto* c = core_.get();
  const std::string call =
      "secondary.show placement=" + placementId + " listener=" + std::string(detail::yesNo(listener != nullptr));
  const CallbackGuard guard = listener ? listener->listenerGuard() : CallbackGuard{};
  // Captures by reference because it is only used before this function returns; the queued lambda
  // inside takes copies. It also writes the journal line, so each show is logged exactly once,
  // here or on the success path.
  auto fail = [&](SecondaryShowError error, std::string message, std::string_view note) {
    c->call(call + std::string(note));
    c->queue.post(c->latency.event, [c, listener, guard, placementId, error, message = std::move(message)] {
      c->tell(listener, guard,
              "secondary.showFailed placement=" + placementId + " " + detail::errorText(error, message),
              [&](SecondaryShowListener& l) { l.onShowFailed(placementId, error, message); });
    });
  };

  if (!c->initialised) return fail(SecondaryShowError::NotInitialised, std::string(detail::kNotInitialised), "");
  if (c->screen)
    return fail(SecondaryShowError::AlreadyShowing, "Another ad of the network is on screen",
                " (another ad on screen)");
  if (!c->ready.contains(placementId))
    return fail(SecondaryShowError::NotReady, "Placement " + placementId + " is not ready", " (not ready)");

  const ShowOutcome outcome = c->showOutcome(placementId);
  c->ready.erase(placementId);  // a show uses the loaded ad, whatever happens next
  if (!outcome.shows) return fail(outcome.error, outcome.message, "");

  c->call(call);
  // Queued before the auto-close timer, so the start is reported ahead of the completion when both
  // are due together.
  c->queue.post(c->latency.event, [c, listener, guard, placementId] {
    c->tell(listener, guard, "secondary.showStarted placement=" + placementId,
            [&](SecondaryShowListener& l) { l.onShowStarted(placementId); });
  });
  const std::uint64_t id = c->nextScreenId++;
  c->screen = SimulatedSecondaryCore::Screen{placementId, listener, guard, outcome.completion, id};
  if (c->autoClose)
    c->queue.post(*c->autoClose, [c, id] {
      // The id check keeps the timer of an ad that has already closed from closing its successor.
      if (c->screen && c->screen->id == id) c->closeScreen();
    });
}

void SimulatedSecondaryNetwork::setBannerPosition(AdPosition position) {
  core_->call("secondary.bannerPosition pos=" + std::string(adPositionName(position)));
  core_->bannerPosition = position;
}

// Similar to load(), but a fill sets the one loaded banner instead of the ready set, so a banner
// placement does not become showable as a full-screen ad.
void SimulatedSecondaryNetwork::loadBanner(std::string placementId, SecondaryBannerLoadOptions options) {
  auto* c = core_.get();
  c->call("secondary.loadBanner placement=" + placementId);
  auto fail = [&](double delay, std::string message) {
    c->queue.post(delay, [c, placementId, options, message = std::move(message)] {
      const bool heard = options.onError && options.guard.allows();
      // Recorded by hand instead of through tell(), whose callback form takes no argument, while
      // onError needs the message.
      c->events.push_back("secondary.bannerError placement=" + placementId + " " + message +
                          std::string(detail::unheard(heard)));
      if (heard) options.onError(message);
    });
  };
  if (!c->initialised) return fail(c->latency.event, std::string(detail::kNotInitialised));
  if (placementId.empty()) return fail(c->latency.event, std::string(detail::kEmptyPlacement));
  const LoadOutcome outcome = c->nextLoad(placementId);
  if (!outcome.fills)
    return fail(c->latency.load,
                outcome.message.empty() ? std::string(secondaryErrorName(outcome.error)) : outcome.message);
  c->queue.post(c->latency.load, [c, placementId, options] {
    // Replaces whichever placement was loaded before. A failed load does not reach this and leaves
    // the earlier banner usable.
    c->bannerPlacement = placementId;
    c->tell(options.onLoaded, options.guard, "secondary.bannerLoaded placement=" + placementId);
  });
}

void SimulatedSecondaryNetwork::showBanner(std::string placementId, SecondaryBannerShowOptions options) {
  auto* c = core_.get();
  const std::string call = "secondary.showBanner placement=" + placementId;
  // An empty optional is unequal to any string, so this covers both no banner and a different one.
  // The refusal is only logged; no callback reports it.
  if (c->bannerPlacement != placementId) {
    c->call(call + " (not loaded)");
    return;
  }
  c->call(call);
  c->bannerVisible = true;
  c->bannerShownAt = c->bannerPosition;
  // Copied here because the original is moved into the lambda on the next line.
  c->bannerShow = options;
  c->queue.post(c->latency.event, [c, options = std::move(options)] {
    c->tell(options.onShown, options.guard, "secondary.bannerShown");
  });
}

void SimulatedSecondaryNetwork::hideBanner() {
  auto* c = core_.get();
  if (!c->bannerVisible) {
    c->call("secondary.hideBanner (not shown)");
    return;
  }
  c->call("secondary.hideBanner");
  c->bannerVisible = false;
  c->queue.post(c->latency.event,
                [c, options = c->bannerShow] { c->tell(options.onHidden, options.guard, "secondary.bannerHidden"); });
}

void SimulatedSecondaryNetwork::update(double realSecondsNow) { updateTicks(secondsToTicks(realSecondsNow)); }
void SimulatedSecondaryNetwork::updateTicks(Ticks realNow) { core_->queue.update(realNow); }
int SimulatedSecondaryNetwork::pendingCallbacks() const { return core_->queue.pending(); }

void SimulatedSecondaryNetwork::setLatency(const SimulatedAdLatency& latency) { core_->latency = latency; }
const SimulatedAdLatency& SimulatedSecondaryNetwork::latency() const { return core_->latency; }
void SimulatedSecondaryNetwork::setInitOutcome(InitOutcome outcome) { core_->initOutcome = std::move(outcome); }
void SimulatedSecondaryNetwork::setDefaultLoadOutcome(LoadOutcome outcome) { core_->defaultLoad = std::move(outcome); }
void SimulatedSecondaryNetwork::setLoadOutcome(const std::string& placementId, LoadOutcome outcome) {
  core_->loadFor[placementId] = std::move(outcome);
}
// Adds to the end of the placement's script, which nextLoad() uses up before any standing answer.
void SimulatedSecondaryNetwork::scriptNextLoads(const std::string& placementId, std::vector<LoadOutcome> outcomes) {
  auto& script = core_->scriptedLoads[placementId];
  for (auto& o : outcomes) script.push_back(std::move(o));
}
void SimulatedSecondaryNetwork::setDefaultShowOutcome(ShowOutcome outcome) { core_->defaultShow = std::move(outcome); }
void SimulatedSecondaryNetwork::setShowOutcome(const std::string& placementId, ShowOutcome outcome) {
  // Overrides the default for this placement on each show, since show outcomes are not used up.
  core_->showFor[placementId] = std::move(outcome);
}
void SimulatedSecondaryNetwork::setAutoClose(std::optional<double> seconds) { core_->autoClose = seconds; }

const std::vector<std::string>& SimulatedSecondaryNetwork::journal() const { return core_->journal; }
int SimulatedSecondaryNetwork::countCalls(std::string_view prefix) const {
  return detail::countWithPrefix(core_->journal, prefix);
}
const std::vector<std::string>& SimulatedSecondaryNetwork::events() const { return core_->events; }
int SimulatedSecondaryNetwork::countEvents(std::string_view prefix) const {
  return detail::countWithPrefix(core_->events, prefix);
}
void SimulatedSecondaryNetwork::clearJournal() {
  core_->journal.clear();
  core_->events.clear();
}

const std::string& SimulatedSecondaryNetwork::gameId() const { return core_->gameId; }
bool SimulatedSecondaryNetwork::testMode() const { return core_->testMode; }
bool SimulatedSecondaryNetwork::isReady(const std::string& placementId) const {
  return core_->ready.contains(placementId);
}

// Empty until a banner load has filled. A hidden banner reports the position the next show would
// use; a visible one reports where it was shown.
std::optional<SimulatedSecondaryNetwork::BannerState> SimulatedSecondaryNetwork::banner() const {
  if (!core_->bannerPlacement) return std::nullopt;
  return BannerState{*core_->bannerPlacement, core_->bannerVisible ? core_->bannerShownAt : core_->bannerPosition,
                     core_->bannerVisible};
}

std::optional<std::string> SimulatedSecondaryNetwork::fullScreenPlacement() const {
  if (!core_->screen) return std::nullopt;
  return core_->screen->placementId;
}

bool SimulatedSecondaryNetwork::closeFullScreenAd() {
  if (!core_->screen) return false;
  core_->closeScreen();
  return true;
}

bool SimulatedSecondaryNetwork::clickFullScreenAd() {
  auto* c = core_.get();
  if (!c->screen) return false;
  // Copies the screen, so the click still reaches the right listener if the ad closes before
  // delivery. With equal latency, a click made before the close is also reported before it.
  c->queue.post(c->latency.event, [c, s = *c->screen] {
    c->tell(s.listener, s.guard, "secondary.showClicked placement=" + s.placementId,
            [&](SecondaryShowListener& l) { l.onShowClicked(s.placementId); });
  });
  return true;
}

bool SimulatedSecondaryNetwork::clickBanner() {
  auto* c = core_.get();
  if (!c->bannerVisible) return false;
  c->queue.post(c->latency.event,
                [c, options = c->bannerShow] { c->tell(options.onClicked, options.guard, "secondary.bannerClicked"); });
  return true;
}

bool performAdAction(SimulatedPrimaryNetwork& primary, SimulatedSecondaryNetwork& secondary, AdAction action) {
  switch (action) {
    case AdAction::CloseFullScreen: return primary.closeFullScreenAd() || secondary.closeFullScreenAd();
    // A primary full-screen ad takes no clicks; only its close button.
    case AdAction::ClickFullScreen: return !primary.fullScreenAd() && secondary.clickFullScreenAd();
    case AdAction::ClickBanner: return secondary.clickBanner();
  }
  return false;
}

}  // namespace hauler
