/*
 * Checks two simulated ad networks, a primary and a secondary one, by stepping them through
 * simulated time and comparing what they report with exact expected lists. A test usually builds a
 * Frames, sets latencies or outcomes, makes calls on the networks, and then runs frames, because
 * answers arrive in an update and not inside the call that asked for them. AdEvents and Listener
 * turn callbacks into strings in arrival order, so one comparison covers both content and order.
 * The networks' own journal of calls and list of events show what happened when nobody was
 * listening. Expected frame numbers come from latency times frame rate, so a change to the default
 * latencies shifts many of them.
 */
#include "engine/simulated_ad_networks.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace hauler {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

using Primary = SimulatedPrimaryNetwork;
using Secondary = SimulatedSecondaryNetwork;

// Held as std::string so that tests can join the ids onto expected journal and event text with +
// and pass them to the create calls.
const std::string kBannerId(Primary::kTestBannerId);
const std::string kInterstitialId(Primary::kTestInterstitialId);
const std::string kRewardedId(Primary::kTestRewardedId);

// Carries no keywords and no extras. The journal test relies on this: a load with such a request
// is recorded without the keywords= and extras= counts.
AdRequest emptyRequest() { return AdRequest::Builder{}.build(); }

// Both networks driven the way the runtime drives them: one update at the
// start of every frame, at a fixed frame rate.
struct Frames {
  // The exact frame counts below need a tick rate that the chosen fps divides evenly. With a step
  // rounded down, 30 frames would end just short of half a second and a load would be answered in
  // frame 31. The fps must not be zero.
  explicit Frames(int fps = 60) : step(kTicksPerSecond / fps) {}

  // Time and count move on before the networks update, so a callback that reads count sees the
  // number of the frame it runs in, starting at 1. The primary network updates before the
  // secondary one.
  void frame() {
    now += step;
    ++count;
    primary.updateTicks(now);
    secondary.updateTicks(now);
  }
  // Runs whole frames until the end time is reached, so it can overshoot by part of a frame: half
  // a second is 30 frames at 60 fps but 23 at 45. The last frame lands on or after the end, which
  // is why runFor(0.5) straight after a load is enough to see its answer at the default latency.
  void runFor(double seconds) {
    const Ticks end = now + secondsToTicks(seconds);
    while (now < end) frame();
  }
  // Runs frames until `done` holds; the number of frames it took, or -1
  // after `limit` frames.
  int framesUntil(const std::function<bool()>& done, int limit = 600) {
    // The condition is tested after each frame, so one that already holds still costs a frame and
    // gives 1. The default limit of 600 frames is ten seconds at 60 fps.
    for (int i = 1; i <= limit; ++i) {
      frame();
      if (done()) return i;
    }
    return -1;
  }

  Ticks step;
  Ticks now = 0;
  int count = 0;
  Primary primary;
  Secondary secondary;
};

// Subscribes to every event of a primary ad and writes what arrives.
struct AdEvents {
  // One list for everything watched. Watching several ads with the same object mixes their events
  // in order of arrival, without saying which ad each came from.
  std::vector<std::string> seen;

  // The subscriptions capture this, so the object must stay where it is for as long as frames can
  // still deliver events to it. The default guard lets callbacks run unconditionally.
  void watch(InterstitialAd& ad, CallbackGuard guard = {}) {
    ad.onLoaded().subscribe([this] { seen.push_back("loaded"); }, guard);
    ad.onFailedToLoad().subscribe([this](const AdError& e) { seen.push_back("failedToLoad " + e.text()); }, guard);
    ad.onOpening().subscribe([this] { seen.push_back("opening"); }, guard);
    ad.onClosed().subscribe([this] { seen.push_back("closed"); }, guard);
  }
  // A rewarded ad adds two events to those of an interstitial: a failed show and the earned
  // reward. The reward is written as type and amount, for example "reward coins 5".
  void watch(RewardedAd& ad, CallbackGuard guard = {}) {
    ad.onLoaded().subscribe([this] { seen.push_back("loaded"); }, guard);
    ad.onFailedToLoad().subscribe([this](const AdError& e) { seen.push_back("failedToLoad " + e.text()); }, guard);
    ad.onOpening().subscribe([this] { seen.push_back("opening"); }, guard);
    ad.onFailedToShow().subscribe([this](const AdError& e) { seen.push_back("failedToShow " + e.text()); }, guard);
    ad.onUserEarnedReward().subscribe(
        [this](const AdReward& r) { seen.push_back("reward " + r.type + " " + std::to_string(r.amount)); }, guard);
    ad.onClosed().subscribe([this] { seen.push_back("closed"); }, guard);
  }
  void watch(BannerView& view) {
    view.onLoaded().subscribe([this] { seen.push_back("loaded"); });
    view.onFailedToLoad().subscribe([this](const AdError& e) { seen.push_back("failedToLoad " + e.text()); });
  }
};

// Takes all three secondary listener roles, as the ad manager does.
struct Listener final : SecondaryInitListener, SecondaryLoadListener, SecondaryShowListener {
  std::vector<std::string> seen;
  // Optional hook for tests that react to a failed load from inside the callback, for instance by
  // loading again. Left empty, it is skipped.
  std::function<void(const std::string&)> afterFailedLoad;

  void onInitialisationComplete() override { seen.push_back("initialised"); }
  void onInitialisationFailed(SecondaryInitError error, const std::string& message) override {
    seen.push_back("initFailed " + std::string(secondaryErrorName(error)) + " " + message);
  }
  void onAdLoaded(const std::string& placement) override { seen.push_back("loaded " + placement); }
  // The message is dropped here, so expected strings carry just the placement and error name. The
  // entry is written before the hook runs, which keeps the failure ahead of anything the hook
  // causes.
  void onAdFailedToLoad(const std::string& placement, SecondaryLoadError error, const std::string&) override {
    seen.push_back("failedToLoad " + placement + " " + std::string(secondaryErrorName(error)));
    if (afterFailedLoad) afterFailedLoad(placement);
  }
  // As with failed loads, the message is left out of the recorded text, so a wrong message would
  // not be noticed through this listener.
  void onShowFailed(const std::string& placement, SecondaryShowError error, const std::string&) override {
    seen.push_back("showFailed " + placement + " " + std::string(secondaryErrorName(error)));
  }
  void onShowStarted(const std::string& placement) override { seen.push_back("started " + placement); }
  void onShowClicked(const std::string& placement) override { seen.push_back("clicked " + placement); }
  void onShowComplete(const std::string& placement, ShowCompletion completion) override {
    seen.push_back("complete " + placement + " " + std::string(showCompletionName(completion)));
  }
};

// All three delays are zero, so the order of the fields does not matter here. Zero still means the
// next update and not the call itself, which the first test below checks.
SimulatedAdLatency zeroLatency() { return {0.0, 0.0, 0.0}; }

// ---- Asynchrony ----

// Every call that leads to an answer. Each starts its call and returns how
// many answers have arrived so far.
struct AnsweringCall {
  const char* name;
  // Takes the frames to act on and returns a counter that can be read later. The counter has to
  // own whatever it reads, because the locals of start are gone by the time the test calls it.
  std::function<std::function<int()>(Frames&)> start;
};

// Built once on first use. The entries capture nothing and take their Frames as an argument, so
// each can be run against fresh networks.
const std::vector<AnsweringCall>& answeringCalls() {
  static const std::vector<AnsweringCall> calls = {
      {"primary initialise",
       [](Frames& f) {
         // Shared between the callback and the returned counter, so the count stays valid after
         // this function returns. The entries below that count hits use the same arrangement.
         auto hits = std::make_shared<int>(0);
         f.primary.initialise([hits](const PrimaryInitStatus&) { ++*hits; });
         return std::function<int()>([hits] { return *hits; });
       }},
      {"main-thread executor",
       [](Frames& f) {
         auto hits = std::make_shared<int>(0);
         f.primary.runOnMainThread([hits] { ++*hits; });
         return std::function<int()>([hits] { return *hits; });
       }},
      {"banner load",
       [](Frames& f) {
         auto view = f.primary.createBannerView(kBannerId, AdSize::Banner, AdPosition::Top);
         auto hits = std::make_shared<int>(0);
         view->onLoaded().subscribe([hits] { ++*hits; });
         view->load(emptyRequest());
         return std::function<int()>([hits] { return *hits; });
       }},
      {"interstitial load",
       [](Frames& f) {
         // The ad is a local that goes away when start returns. The answer still arrives because
         // the network keeps an ad with a pending load alive.
         auto ad = f.primary.createInterstitial(kInterstitialId);
         auto hits = std::make_shared<int>(0);
         ad->onLoaded().subscribe([hits] { ++*hits; });
         ad->load(emptyRequest());
         return std::function<int()>([hits] { return *hits; });
       }},
      {"rewarded show before load",
       [](Frames& f) {
         auto ad = f.primary.createRewardedAd(kRewardedId);
         auto hits = std::make_shared<int>(0);
         // Nothing was loaded, so the show is bound to fail. The refusal is counted as the answer
         // and must wait for an update like a successful one.
         ad->onFailedToShow().subscribe([hits](const AdError&) { ++*hits; });
         ad->show();
         return std::function<int()>([hits] { return *hits; });
       }},
      {"secondary initialise",
       [](Frames& f) {
         // The network gets only the raw pointer, so the returned counter holds the shared one and
         // keeps the listener alive until the test has finished reading it.
         auto listener = std::make_shared<Listener>();
         f.secondary.initialise("game", false, listener.get());
         return std::function<int()>([listener] { return static_cast<int>(listener->seen.size()); });
       }},
      {"secondary load before initialise",
       [](Frames& f) {
         auto listener = std::make_shared<Listener>();
         f.secondary.load("video", listener.get());
         return std::function<int()>([listener] { return static_cast<int>(listener->seen.size()); });
       }},
      {"secondary banner load before initialise",
       [](Frames& f) {
         auto hits = std::make_shared<int>(0);
         // Counts the error callback, since a banner load before initialisation is refused. The
         // empty onLoaded just leaves that event unheard.
         f.secondary.loadBanner("banner", {.onLoaded = {}, .onError = [hits](const std::string&) { ++*hits; }});
         return std::function<int()>([hits] { return *hits; });
       }},
  };
  return calls;
}

TEST(SimulatedAdNetworksAsync, NoAnswerComesInsideTheCallEvenWithoutLatency) {
  for (const auto& c : answeringCalls()) {
    SCOPED_TRACE(c.name);
    Frames f;
    f.primary.setLatency(zeroLatency());
    f.secondary.setLatency(zeroLatency());
    // The exact counts matter on both sides: 0 shows that the call did not answer by re-entering
    // its caller, and 1 after a single frame shows that the answer came promptly and was not
    // repeated.
    const auto answers = c.start(f);
    EXPECT_EQ(answers(), 0) << "answered inside the call";
    f.frame();
    EXPECT_EQ(answers(), 1) << "not answered in the next frame";
  }
}

TEST(SimulatedAdNetworksAsync, LoadIsAnsweredOnTheFirstFrameAfterItsLatency) {
  struct Case {
    double latency;
    int frame;  // at 60 frames a second
  };
  // The expected frame is latency times 60, rounded up: 0.5 gives 30, 2.25 gives 135, and 0.51
  // gives 30.6 and so 31. Zero latency gives 1, because the earliest answer is in the next frame.
  for (const Case& c : {Case{0.5, 30}, Case{2.25, 135}, Case{0.51, 31}, Case{0.0, 1}}) {
    SCOPED_TRACE(c.latency);
    Frames f;
    // Starts from the defaults and replaces only the load delay, so the other latencies stay as
    // they are for ordinary tests.
    SimulatedAdLatency latency;
    latency.load = c.latency;
    f.primary.setLatency(latency);
    auto ad = f.primary.createInterstitial(kInterstitialId);
    AdEvents events;
    events.watch(*ad);
    ad->load(emptyRequest());
    EXPECT_EQ(f.framesUntil([&] { return !events.seen.empty(); }), c.frame);
    EXPECT_TRUE(ad->isLoaded());
  }
}

// Pins the defaults that other tests count on: at 60 fps a load takes 30 frames and an
// initialisation 6. A zero event latency means that show and close events come with the next
// update.
TEST(SimulatedAdNetworksAsync, DefaultLatencyIsHalfASecondForLoadsAndATenthForInitialisation) {
  const SimulatedAdLatency latency = Primary{}.latency();
  EXPECT_DOUBLE_EQ(latency.load, 0.5);
  EXPECT_DOUBLE_EQ(latency.initialise, 0.1);
  EXPECT_DOUBLE_EQ(latency.event, 0.0);
  EXPECT_DOUBLE_EQ(Secondary{}.latency().load, 0.5);
}

TEST(SimulatedAdNetworksAsync, RequestMadeByAHandlerIsAnsweredInALaterUpdate) {
  Frames f;
  f.primary.setLatency(zeroLatency());
  f.primary.setLoadOutcome(Primary::AdKind::Interstitial, Primary::LoadOutcome::noFill());
  std::vector<std::shared_ptr<InterstitialAd>> ads;
  std::vector<int> failedInFrame;
  // Held in a std::function so that the failure handler can start the next request by calling it
  // again. Each new request has zero latency and is therefore due at once, which is what could
  // make an update loop without end.
  std::function<void()> request = [&] {
    auto ad = f.primary.createInterstitial(kInterstitialId);
    ad->onFailedToLoad().subscribe([&](const AdError&) {
      failedInFrame.push_back(f.count);
      f.primary.updateTicks(f.now);  // a nested update delivers nothing
      // At most four ads are requested, so the test would still end if answers came within the
      // same update. An ad joins the list after its load call, so the size is 1, 2 and 3 in the
      // three failures seen here.
      if (ads.size() < 4) request();
    });
    ad->load(emptyRequest());
    ads.push_back(ad);
  };
  request();
  f.frame();
  f.primary.updateTicks(f.now);  // a second update at the same time is a later update
  f.frame();
  // Ad 1 fails in frame 1 and requests ad 2, which fails in the extra update while the count is
  // still 1. Ad 3 fails in frame 2 and requests ad 4. That makes three failures but four loads,
  // the last one unanswered.
  EXPECT_THAT(failedInFrame, ElementsAre(1, 1, 2));
  EXPECT_EQ(f.primary.countCalls("interstitial.load"), 4);
}

// ---- Primary: fill and failures ----

TEST(SimulatedPrimaryNetwork, LoadOutcomesFollowTheScriptOfEachKind) {
  struct Case {
    const char* name;
    Primary::AdKind scripted;
    Primary::LoadOutcome outcome;
    // What each kind of ad should report when only the scripted kind has its outcome set. The
    // other two lists check that a script for one kind does not leak into another.
    std::vector<std::string> interstitial, rewarded, banner;
  };
  const std::vector<Case> cases = {
      {"fill by default",
       Primary::AdKind::Interstitial,
       Primary::LoadOutcome::fill(),
       {"loaded"},
       {"loaded"},
       {"loaded"}},
      {"no fill for interstitials only",
       Primary::AdKind::Interstitial,
       Primary::LoadOutcome::noFill(),
       {"failedToLoad NoFill: No ad available for this request"},
       {"loaded"},
       {"loaded"}},
      {"offline rewarded",
       Primary::AdKind::Rewarded,
       Primary::LoadOutcome::offline(),
       {"loaded"},
       {"failedToLoad NetworkError: No network connection"},
       {"loaded"}},
      {"banner failure with its message",
       Primary::AdKind::Banner,
       Primary::LoadOutcome::fail(AdErrorKind::InvalidRequest, "bad unit"),
       {"loaded"},
       {"loaded"},
       {"failedToLoad InvalidRequest: bad unit"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Frames f;
    f.primary.setLoadOutcome(c.scripted, c.outcome);
    auto interstitial = f.primary.createInterstitial(kInterstitialId);
    auto rewarded = f.primary.createRewardedAd(kRewardedId);
    auto banner = f.primary.createBannerView(kBannerId, AdSize::Banner, AdPosition::Top);
    // One recorder for each ad, so that a failure shows which kind went wrong and the lists do not
    // depend on the order between ads.
    AdEvents i, r, b;
    i.watch(*interstitial);
    r.watch(*rewarded);
    b.watch(*banner);
    interstitial->load(emptyRequest());
    rewarded->load(emptyRequest());
    banner->load(emptyRequest());
    f.runFor(1);
    EXPECT_EQ(i.seen, c.interstitial);
    EXPECT_EQ(r.seen, c.rewarded);
    EXPECT_EQ(b.seen, c.banner);
    // Reads the first entry of the expected list, so every case must name at least one event for
    // each kind of ad.
    EXPECT_EQ(interstitial->isLoaded(), c.interstitial[0] == "loaded");
    EXPECT_EQ(rewarded->isLoaded(), c.rewarded[0] == "loaded");
    EXPECT_EQ(banner->isLoaded(), c.banner[0] == "loaded");
  }
}

TEST(SimulatedPrimaryNetwork, ScriptedLoadsComeFirstThenTheStandingOutcome) {
  Frames f;
  f.primary.setLoadOutcome(Primary::AdKind::Interstitial, Primary::LoadOutcome::noFill());
  // Two scripted outcomes for three loads: the first is offline, the second fills, and the third
  // finds the script used up and falls back to the standing no-fill.
  f.primary.scriptNextLoads(Primary::AdKind::Interstitial,
                            {Primary::LoadOutcome::offline(), Primary::LoadOutcome::fill()});
  AdEvents events;
  for (int i = 0; i < 3; ++i) {
    auto ad = f.primary.createInterstitial(kInterstitialId);
    events.watch(*ad);
    ad->load(emptyRequest());
    // Half a second is just long enough for the answer, so each load finishes before the next
    // begins and the recorded order is the order of the loads.
    f.runFor(0.5);
  }
  EXPECT_THAT(events.seen, ElementsAre("failedToLoad NetworkError: No network connection", "loaded",
                                       "failedToLoad NoFill: No ad available for this request"));
}

TEST(SimulatedPrimaryNetwork, ErrorTextNamesTheKindThenTheMessage) {
  EXPECT_EQ((AdError{AdErrorKind::NoFill, "nothing"}).text(), "NoFill: nothing");
  // With an empty message the separator is left out as well, so the text is "Internal" and not
  // "Internal: ".
  EXPECT_EQ((AdError{AdErrorKind::Internal, ""}).text(), "Internal");
}

// ---- Primary: initialisation and the main-thread executor ----

TEST(SimulatedPrimaryNetwork, InitialisationOutcomes) {
  struct Case {
    Primary::InitOutcome outcome;
    int completions;
    bool ready;
  };
  // NotReady still calls back once, but with ready false, while NeverCompletes does not call back.
  // Counting completions apart from readiness is what tells the two apart.
  for (const Case& c : {Case{Primary::InitOutcome::Ready, 1, true}, Case{Primary::InitOutcome::NotReady, 1, false},
                        Case{Primary::InitOutcome::NeverCompletes, 0, false}}) {
    SCOPED_TRACE(static_cast<int>(c.outcome));
    Frames f;
    f.primary.setInitOutcome(c.outcome);
    int completions = 0;
    PrimaryInitStatus status;
    f.primary.initialise([&](const PrimaryInitStatus& s) {
      ++completions;
      status = s;
    });
    // A minute is far beyond the tenth of a second that initialisation takes, so silence here
    // means that no answer is coming. The pending count below confirms that nothing is left
    // waiting.
    f.runFor(60);
    EXPECT_EQ(completions, c.completions);
    // In the NeverCompletes case nothing assigns status, so this relies on a default status being
    // not ready.
    EXPECT_EQ(status.ready, c.ready);
    EXPECT_EQ(f.primary.isInitialised(), c.ready);
    EXPECT_EQ(f.primary.pendingCallbacks(), 0);
  }
}

TEST(SimulatedPrimaryNetwork, ContinuationRunsInTheNextFrameAfterTheCompletion) {
  Frames f;
  std::vector<int> ran;
  f.primary.initialise([&](const PrimaryInitStatus&) {
    // Negative numbers mark the completion and positive ones the continuation. Initialisation
    // takes 0.1 seconds, or 6 frames, giving -6. Work posted from inside that callback waits for
    // the following frame, giving 7.
    ran.push_back(-f.count);
    f.primary.runOnMainThread([&] { ran.push_back(f.count); });
  });
  f.runFor(1);
  EXPECT_THAT(ran, ElementsAre(-6, 7));
}

// ---- Primary: events, subscribers and lifetimes ----

TEST(SimulatedPrimaryNetwork, DroppedAdStillReachesEverySubscriberInOrder) {
  Frames f;
  std::vector<std::string> seen;
  auto ad = f.primary.createInterstitial(kInterstitialId);
  ad->onLoaded().subscribe([&] { seen.push_back("first"); });
  ad->onLoaded().subscribe([&] { seen.push_back("second"); });
  ad->load(emptyRequest());
  // A weak pointer observes the ad without keeping it alive, so the two expired() checks show when
  // the network takes and gives up its own hold.
  std::weak_ptr<InterstitialAd> watch = ad;
  ad.reset();  // dropped, not destroyed: the pending answer keeps it
  EXPECT_FALSE(watch.expired());
  f.runFor(1);
  EXPECT_THAT(seen, ElementsAre("first", "second"));
  EXPECT_TRUE(watch.expired()) << "nothing left to report, so the network lets it go";
}

TEST(SimulatedPrimaryNetwork, AdDroppedWhileOnScreenStillReportsItsClose) {
  Frames f;
  auto first = f.primary.createInterstitial(kInterstitialId);
  AdEvents events;
  events.watch(*first);
  first->load(emptyRequest());
  f.runFor(1);
  first->show();
  // This drops the test's only reference to the ad on screen. The network has to hold on to a
  // showing ad itself, or its close would have nobody to report to.
  first = f.primary.createInterstitial(kInterstitialId);  // the next one replaces it at once
  first->load(emptyRequest());
  f.runFor(1);
  ASSERT_TRUE(f.primary.fullScreenAd());
  // Serial 1 is the ad created first, so loading a replacement has not disturbed the one on
  // screen. The replacement is not watched, which is why its own load is absent from the events.
  EXPECT_EQ(f.primary.fullScreenAd()->serial, 1);
  EXPECT_TRUE(f.primary.closeFullScreenAd());
  f.frame();
  EXPECT_THAT(events.seen, ElementsAre("loaded", "opening", "closed"));
}

TEST(SimulatedPrimaryNetwork, GuardedSubscribersAreNotCalledOnceTheirOwnerHasGone) {
  // A guard must stop callbacks in the same way whether its owner is destroyed or merely revokes
  // while living on, so both routes run the same checks.
  for (bool revokeInstead : {false, true}) {
    SCOPED_TRACE(revokeInstead ? "revoked" : "destroyed");
    Frames f;
    auto owner = std::make_unique<CallbackOwner>();
    int guarded = 0, unguarded = 0, completions = 0, continuations = 0;
    auto ad = f.primary.createRewardedAd(kRewardedId);
    ad->onLoaded().subscribe([&] { ++guarded; }, owner->guard());
    ad->onLoaded().subscribe([&] { ++unguarded; });
    ad->load(emptyRequest());
    f.primary.initialise([&](const PrimaryInitStatus&) { ++completions; }, owner->guard());
    f.primary.runOnMainThread([&] { ++continuations; }, owner->guard());
    if (revokeInstead)
      owner->revoke();
    else
      owner.reset();
    // The guarded subscriber stops counting as soon as its guard closes, before any frame has run.
    EXPECT_EQ(ad->onLoaded().subscriberCount(), 1u);
    f.runFor(1);
    EXPECT_EQ(guarded + completions + continuations, 0);
    EXPECT_EQ(unguarded, 1);
    // Dropping the callback does not cancel the work. The initialisation still completes and is
    // recorded, with "(unheard)" marking that no live callback received it.
    EXPECT_EQ(f.primary.countEvents("primary.initialised ready (unheard)"), 1);
  }
}

TEST(SimulatedPrimaryNetwork, SubscriberWhoseOwnerGoesDuringTheEventIsSkipped) {
  Frames f;
  auto owner = std::make_unique<CallbackOwner>();
  std::vector<std::string> seen;
  auto ad = f.primary.createInterstitial(kInterstitialId);
  ad->onLoaded().subscribe([&] {
    seen.push_back("first");
    // Destroys the owner in the middle of the event. The second subscriber's guard was open when
    // delivery began, so it has to be checked just before each call and not once at the start.
    owner.reset();
  });
  ad->onLoaded().subscribe([&] { seen.push_back("second"); }, owner->guard());
  ad->load(emptyRequest());
  f.runFor(0.5);
  EXPECT_THAT(seen, ElementsAre("first"));
}

TEST(SimulatedPrimaryNetwork, CallbackOwnerCopyHasItsOwnLifetime) {
  auto original = std::make_unique<CallbackOwner>();
  // Copying an owner must not share its lifetime. If it did, destroying one object would silence
  // callbacks that belong to a copy still in use.
  CallbackOwner copy(*original);
  const CallbackGuard fromCopy = copy.guard();
  original.reset();
  EXPECT_TRUE(fromCopy.allows());
  EXPECT_TRUE(CallbackGuard{}.allows()) << "an unguarded callback always runs";
}

TEST(SimulatedPrimaryNetwork, AdsOutlivingTheirNetworkIgnoreCalls) {
  std::shared_ptr<InterstitialAd> ad;
  std::shared_ptr<BannerView> view;
  {
    // The inner scope destroys the network while a load is pending and both handles are still
    // held. The calls after it must do nothing, and the unfinished load never marks the ad as
    // loaded.
    Primary primary;
    ad = primary.createInterstitial(kInterstitialId);
    view = primary.createBannerView(kBannerId, AdSize::Banner, AdPosition::Top);
    ad->load(emptyRequest());
  }
  ad->load(emptyRequest());
  ad->show();
  view->load(emptyRequest());
  view->hide();
  EXPECT_FALSE(ad->isLoaded());
}

// ---- Primary: full-screen shows ----

TEST(SimulatedPrimaryNetwork, InterstitialShowsOnceAndClosesWhenThePlayerClosesIt) {
  Frames f;
  auto ad = f.primary.createInterstitial(kInterstitialId);
  AdEvents events;
  events.watch(*ad);
  ad->show();  // not loaded: nothing happens
  EXPECT_FALSE(f.primary.fullScreenAd());
  ad->load(emptyRequest());
  f.runFor(0.5);
  ASSERT_TRUE(ad->isLoaded());

  ad->show();
  // The ad is used up inside show() itself, while the opening event waits for an update. That is
  // why the list checked below still holds only "loaded" although the ad is already on screen.
  EXPECT_FALSE(ad->isLoaded()) << "a show uses the loaded ad";
  ASSERT_TRUE(f.primary.fullScreenAd());
  EXPECT_EQ(f.primary.fullScreenAd()->kind, Primary::AdKind::Interstitial);
  EXPECT_EQ(f.primary.fullScreenAd()->adUnitId, kInterstitialId);
  EXPECT_THAT(events.seen, ElementsAre("loaded"));
  f.runFor(30);  // nobody closes it: it stays
  EXPECT_THAT(events.seen, ElementsAre("loaded", "opening"));
  ASSERT_TRUE(f.primary.fullScreenAd());

  EXPECT_TRUE(f.primary.closeFullScreenAd());
  EXPECT_FALSE(f.primary.fullScreenAd());
  // A second close finds nothing on screen and returns false. The event list at the end has a
  // single "closed", so the repeated call reports nothing extra.
  EXPECT_FALSE(f.primary.closeFullScreenAd());
  EXPECT_THAT(events.seen, ElementsAre("loaded", "opening")) << "closed comes in a later frame";
  f.frame();
  EXPECT_THAT(events.seen, ElementsAre("loaded", "opening", "closed"));

  ad->show();
  f.runFor(1);
  EXPECT_FALSE(f.primary.fullScreenAd());
  // The two refused shows are the one before the load and the one after the ad was used. Both
  // leave a journal entry even though an interstitial reports no event for them.
  EXPECT_EQ(f.primary.countCalls("interstitial.show id=" + kInterstitialId + " (not loaded)"), 2);
}

TEST(SimulatedPrimaryNetwork, RewardedShowOutcomes) {
  struct Case {
    const char* name;
    Primary::RewardedShowOutcome outcome;
    bool onScreen;
    std::vector<std::string> events;
  };
  const std::vector<Case> cases = {
      {"watched to the end",
       Primary::RewardedShowOutcome::watchedToEnd(),
       true,
       {"loaded", "opening", "reward Reward 1", "closed"}},
      {"closed early", Primary::RewardedShowOutcome::closedEarly(), true, {"loaded", "opening", "closed"}},
      {"fails to show",
       Primary::RewardedShowOutcome::failsToShow(AdErrorKind::Internal, "player broke"),
       false,
       {"loaded", "failedToShow Internal: player broke"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Frames f;
    f.primary.setRewardedShowOutcome(c.outcome);
    auto ad = f.primary.createRewardedAd(kRewardedId);
    AdEvents events;
    events.watch(*ad);
    ad->load(emptyRequest());
    f.runFor(0.5);
    ad->show();
    f.frame();
    EXPECT_EQ(f.primary.fullScreenAd().has_value(), c.onScreen);
    // The result is ignored because the case that fails to show has nothing on screen to close.
    f.primary.closeFullScreenAd();
    f.frame();
    EXPECT_EQ(events.seen, c.events);
    // Holds for the failing case too: a show that is scripted to fail uses up the loaded ad just
    // as a successful one does.
    EXPECT_FALSE(ad->isLoaded());
  }
}

TEST(SimulatedPrimaryNetwork, RewardedShowThatCannotHappenReportsWhy) {
  Frames f;
  f.primary.setReward({"coins", 5});
  auto rewarded = f.primary.createRewardedAd(kRewardedId);
  auto interstitial = f.primary.createInterstitial(kInterstitialId);
  AdEvents events;
  events.watch(*rewarded);
  rewarded->show();
  f.frame();
  rewarded->load(emptyRequest());
  interstitial->load(emptyRequest());
  f.runFor(0.5);
  interstitial->show();
  rewarded->show();  // the interstitial holds the screen
  f.frame();
  f.primary.closeFullScreenAd();
  f.frame();
  // Loads the same ad object again after its show was refused. This gives the second "loaded" in
  // the expected list.
  rewarded->load(emptyRequest());
  f.runFor(0.5);
  rewarded->show();
  // Nothing runs between the two shows and the close, so one frame delivers all their events in
  // the order they were caused. The refusal of the second show comes before the reward, which
  // shows that the reward is reported on closing and not on opening.
  rewarded->show();  // the same loaded ad twice
  f.primary.closeFullScreenAd();
  f.frame();
  EXPECT_THAT(events.seen,
              ElementsAre("failedToShow NotReady: The ad has not loaded", "loaded",
                          "failedToShow AnotherAdShowing: Another full-screen ad is on screen", "loaded", "opening",
                          "failedToShow AlreadyUsed: The ad has already been shown", "reward coins 5", "closed"));
}

TEST(SimulatedPrimaryNetwork, AutoCloseEndsAFullScreenAdAfterItsTime) {
  Frames f;
  f.primary.setAutoClose(5.0);
  auto ad = f.primary.createInterstitial(kInterstitialId);
  AdEvents events;
  events.watch(*ad);
  ad->load(emptyRequest());
  f.runFor(0.5);
  ad->show();
  const int frames = f.framesUntil([&] { return !f.primary.fullScreenAd(); });
  // Five seconds at 60 fps is 300 frames, counted from the show. The extra frame that follows
  // leaves room for the close event, which may come one update after the ad leaves the screen.
  EXPECT_EQ(frames, 300);
  f.frame();
  EXPECT_THAT(events.seen, ElementsAre("loaded", "opening", "closed"));
}

// ---- Primary: banners ----

TEST(SimulatedPrimaryNetwork, BannerViewsAreOnScreenUntilHiddenAndShowTheirAdOnceLoaded) {
  Frames f;
  f.primary.setLoadOutcome(Primary::AdKind::Banner, Primary::LoadOutcome::noFill());
  // One scripted fill ahead of a standing no-fill makes the order of the loads matter: the top
  // view loads first and gets the ad, and the corner view gets none.
  f.primary.scriptNextLoads(Primary::AdKind::Banner, {Primary::LoadOutcome::fill()});
  auto top = f.primary.createBannerView(kBannerId, AdSize::Banner, AdPosition::Top);
  auto corner = f.primary.createBannerView(kBannerId, AdSize::MediumRectangle, AdPosition::BottomRight);
  EXPECT_TRUE(top->isVisible()) << "a new view is on screen";
  top->load(emptyRequest());
  corner->load(emptyRequest());
  corner->hide();
  // Dropping the handle differs from calling destroy(). The view stays in the network's list after
  // this, whereas the destroyed top view is gone from it at the end.
  corner.reset();  // the network keeps the view
  f.runFor(0.5);

  auto states = f.primary.banners();
  ASSERT_EQ(states.size(), 2u);
  EXPECT_EQ(states[0].serial, 1);
  EXPECT_EQ(states[0].position, AdPosition::Top);
  EXPECT_EQ(states[0].size, AdSize::Banner);
  EXPECT_TRUE(states[0].visible);
  EXPECT_TRUE(states[0].loaded);
  EXPECT_EQ(states[1].position, AdPosition::BottomRight);
  EXPECT_EQ(states[1].size, AdSize::MediumRectangle);
  EXPECT_FALSE(states[1].visible);
  EXPECT_FALSE(states[1].loaded) << "its load found no fill";

  // Hiding and showing are repeated to check that a second call changes nothing, so callers need
  // not track visibility themselves.
  top->hide();
  top->hide();
  EXPECT_FALSE(top->isVisible());
  top->show();
  top->show();
  EXPECT_TRUE(top->isVisible());
  top->destroy();
  top->show();
  EXPECT_FALSE(top->isVisible());
  EXPECT_EQ(f.primary.banners().size(), 1u);
  // A show after destroy() has no effect on the screen but is still journaled, with "(destroyed)"
  // in place of a normal entry.
  EXPECT_EQ(f.primary.countCalls("banner.show id=" + kBannerId + " (destroyed)"), 1);
  EXPECT_EQ((dimensionsOf(AdSize::MediumRectangle).width), 300);
  EXPECT_EQ((dimensionsOf(AdSize::Banner).height), 50);
}

// ---- Primary: the journal ----

TEST(SimulatedPrimaryNetwork, JournalRecordsEveryCallInOrder) {
  Frames f;
  f.primary.setPauseAppOnBackground(true);
  f.primary.setRequestConfiguration({.childDirected = true});
  // An empty callback is accepted. The initialisation still runs and later appears among the
  // events as unheard.
  f.primary.initialise({});
  auto view = f.primary.createBannerView(kBannerId, AdSize::MediumRectangle, AdPosition::TopLeft);
  view->load(emptyRequest());
  view->hide();
  auto ad = f.primary.createInterstitial("unit-7");
  ad->load(AdRequest::Builder{}.addKeyword("trucks").addExtra("a", "b").build());
  ad->show();
  // Checked before any frame has run, so calls are written to the journal as they are made. What
  // they lead to goes to the separate events list once time passes.
  EXPECT_THAT(
      f.primary.journal(),
      ElementsAre("primary.pauseAppOnBackground on", "primary.requestConfiguration childDirected=yes",
                  "primary.initialise", "banner.create id=" + kBannerId + " size=MediumRectangle pos=TopLeft",
                  "banner.load id=" + kBannerId, "banner.hide id=" + kBannerId, "interstitial.create id=unit-7",
                  "interstitial.load id=unit-7 keywords=1 extras=1", "interstitial.show id=unit-7 (not loaded)"));
  EXPECT_TRUE(f.primary.pauseAppOnBackground());
  EXPECT_TRUE(f.primary.requestConfiguration().childDirected);
  // The text given need not be a whole entry: "banner." matches the create, load and hide lines,
  // which makes 3.
  EXPECT_EQ(f.primary.countCalls("banner."), 3);
  f.runFor(1);
  // Initialisation comes first because it takes 0.1 seconds against 0.5 for loads. The two loads
  // fall due together and are reported in the order they were requested.
  EXPECT_THAT(f.primary.events(),
              ElementsAre("primary.initialised ready (unheard)", "banner.loaded id=" + kBannerId + " (unheard)",
                          "interstitial.loaded id=unit-7 (unheard)"));
  f.primary.clearJournal();
  EXPECT_THAT(f.primary.journal(), IsEmpty());
  EXPECT_THAT(f.primary.events(), IsEmpty());
}

// ---- Secondary: initialisation ----

TEST(SimulatedSecondaryNetwork, InitialisationOutcomes) {
  struct Case {
    const char* name;
    std::string gameId;
    Secondary::InitOutcome outcome;
    std::vector<std::string> heard;
    bool initialised;
  };
  const std::vector<Case> cases = {
      {"completes", "game-1", Secondary::InitOutcome::completes(), {"initialised"}, true},
      {"fails",
       "game-1",
       Secondary::InitOutcome::fails(SecondaryInitError::NetworkError, "offline"),
       {"initFailed NetworkError offline"},
       false},
      {"never completes", "game-1", Secondary::InitOutcome::neverCompletes(), {}, false},
      {"empty game id",
       "",
       Secondary::InitOutcome::completes(),
       {"initFailed InvalidArgument The game id is empty"},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Frames f;
    f.secondary.setInitOutcome(c.outcome);
    Listener listener;
    f.secondary.initialise(c.gameId, true, &listener);
    EXPECT_THAT(listener.seen, IsEmpty());
    f.runFor(60);
    EXPECT_EQ(listener.seen, c.heard);
    EXPECT_EQ(f.secondary.isInitialised(), c.initialised);
    // The game id and test mode are kept from the call whatever the outcome, so they say nothing
    // about whether initialisation worked.
    EXPECT_EQ(f.secondary.gameId(), c.gameId);
    EXPECT_TRUE(f.secondary.testMode());
  }
}

TEST(SimulatedSecondaryNetwork, LoadsAndShowsFailUntilInitialised) {
  Frames f;
  Listener listener;
  std::vector<std::string> bannerErrors;
  f.secondary.load("video", &listener);
  f.secondary.show("video", &listener);
  f.secondary.loadBanner("banner",
                         {.onLoaded = {}, .onError = [&](const std::string& m) { bannerErrors.push_back(m); }});
  // One frame is enough although loads take half a second by default: a refusal for want of
  // initialisation does not wait for the load latency.
  f.frame();
  EXPECT_THAT(listener.seen, ElementsAre("failedToLoad video NotInitialised", "showFailed video NotInitialised"));
  EXPECT_THAT(bannerErrors, ElementsAre("The network has not been initialised"));
}

// ---- Secondary: loads ----

void initialise(Frames& f) {
  f.secondary.initialise("game", false, nullptr);
  // A tenth of a second is exactly the default initialisation latency, 6 frames at 60 fps, so a
  // longer default would fail the check that follows.
  f.runFor(0.1);
  ASSERT_TRUE(f.secondary.isInitialised());
  // Removes the initialise call, so that a test's journal expectations list only what the test
  // itself did.
  f.secondary.clearJournal();
}

TEST(SimulatedSecondaryNetwork, LoadOutcomesPerPlacement) {
  Frames f;
  initialise(f);
  // A standing outcome applies to every load of its placement, while the script on the next line
  // covers just one. The second load of "rewarded" therefore falls back to the default and fills,
  // and "other" fills from the start.
  f.secondary.setLoadOutcome("video", Secondary::LoadOutcome::noFill());
  f.secondary.scriptNextLoads("rewarded", {Secondary::LoadOutcome::offline()});
  Listener listener;
  f.secondary.load("video", &listener);
  f.secondary.load("rewarded", &listener);
  f.secondary.load("other", &listener);
  EXPECT_THAT(listener.seen, IsEmpty());
  f.runFor(0.5);
  f.secondary.load("rewarded", &listener);
  f.runFor(0.5);
  EXPECT_THAT(listener.seen, ElementsAre("failedToLoad video NoFill", "failedToLoad rewarded NetworkError",
                                         "loaded other", "loaded rewarded"));
  EXPECT_FALSE(f.secondary.isReady("video"));
  EXPECT_TRUE(f.secondary.isReady("rewarded"));
  EXPECT_EQ(f.secondary.countCalls("secondary.load placement=rewarded listener=yes"), 2);
}

TEST(SimulatedSecondaryNetwork, LoadWithoutListenerLoadsSilently) {
  Frames f;
  initialise(f);
  f.secondary.scriptNextLoads("video", {Secondary::LoadOutcome::noFill()});
  // A null listener is allowed. The outcome shows only in isReady and in the events, where both
  // the failure and the later success are marked unheard.
  f.secondary.load("video", nullptr);
  f.runFor(0.5);
  EXPECT_FALSE(f.secondary.isReady("video"));
  f.secondary.load("video", nullptr);
  f.runFor(0.5);
  EXPECT_TRUE(f.secondary.isReady("video"));
  EXPECT_THAT(f.secondary.journal(),
              ElementsAre("secondary.load placement=video listener=no", "secondary.load placement=video listener=no"));
  EXPECT_THAT(f.secondary.events(),
              ElementsAre("secondary.failedToLoad placement=video NoFill: No ad available for this placement (unheard)",
                          "secondary.loaded placement=video (unheard)"));
}

TEST(SimulatedSecondaryNetwork, DestroyedListenerHearsNothingOfWhatWasPending) {
  Frames f;
  initialise(f);
  f.secondary.load("video", nullptr);
  f.runFor(0.5);
  auto listener = std::make_unique<Listener>();
  f.secondary.load("other", listener.get());
  f.secondary.show("video", listener.get());
  // At this point a load answer and a show's events are still waiting for this listener, and the
  // close adds a completion after it has gone. None may touch the freed object, yet all must still
  // take effect in the network.
  listener.reset();
  f.secondary.closeFullScreenAd();
  f.runFor(1);  // would crash or trip the sanitizers if a callback reached it
  EXPECT_EQ(f.secondary.countEvents("secondary.loaded placement=other (unheard)"), 1);
  EXPECT_EQ(f.secondary.countEvents("secondary.showComplete placement=video Completed (unheard)"), 1);
}

TEST(SimulatedSecondaryNetwork, ReloadFromInsideAFailedLoadCallbackIsAnsweredLater) {
  Frames f;
  initialise(f);
  f.secondary.setLatency(zeroLatency());
  f.secondary.setLoadOutcome("video", Secondary::LoadOutcome::noFill());
  Listener listener;
  std::vector<int> frames;
  listener.afterFailedLoad = [&](const std::string& placement) {
    frames.push_back(f.count);
    f.secondary.load(placement, &listener);
  };
  f.secondary.load("video", &listener);
  // Taken after initialise() has already run 6 frames, so the expected numbers are relative to it.
  // With zero latency each reload is answered exactly one frame later, never within the callback
  // that made it.
  const int start = f.count;
  f.frame();
  f.frame();
  f.frame();
  EXPECT_THAT(frames, ElementsAre(start + 1, start + 2, start + 3));
}

// ---- Secondary: shows ----

TEST(SimulatedSecondaryNetwork, ShowOutcomes) {
  struct Case {
    const char* name;
    Secondary::ShowOutcome outcome;
    bool onScreen;
    std::vector<std::string> heard;
  };
  const std::vector<Case> cases = {
      {"completed",
       Secondary::ShowOutcome::endsWith(ShowCompletion::Completed),
       true,
       {"started video", "clicked video", "complete video Completed"}},
      {"skipped",
       Secondary::ShowOutcome::endsWith(ShowCompletion::Skipped),
       true,
       {"started video", "clicked video", "complete video Skipped"}},
      {"ended with an error",
       Secondary::ShowOutcome::endsWith(ShowCompletion::Error),
       true,
       {"started video", "clicked video", "complete video Error"}},
      {"fails to show",
       Secondary::ShowOutcome::failsToShow(SecondaryShowError::VideoPlayerError, "codec"),
       false,
       {"showFailed video VideoPlayerError"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Frames f;
    initialise(f);
    f.secondary.setShowOutcome("video", c.outcome);
    Listener listener;
    // Loaded without a listener, so the list checked at the end holds show events alone.
    f.secondary.load("video", nullptr);
    f.runFor(0.5);
    f.secondary.show("video", &listener);
    EXPECT_FALSE(f.secondary.isReady("video")) << "a show uses the loaded ad";
    // The screen is taken inside show(), before the listener has heard anything. Code that asks
    // the network directly is therefore a frame ahead of code that waits for the started event.
    EXPECT_EQ(f.secondary.fullScreenPlacement().has_value(), c.onScreen);
    EXPECT_THAT(listener.seen, IsEmpty());
    f.frame();
    // Clicking and closing return whether there was an ad to act on, so in the case that fails to
    // show both give false and add no events.
    EXPECT_EQ(f.secondary.clickFullScreenAd(), c.onScreen);
    f.frame();
    EXPECT_EQ(f.secondary.closeFullScreenAd(), c.onScreen);
    EXPECT_FALSE(f.secondary.fullScreenPlacement());
    f.frame();
    EXPECT_EQ(listener.seen, c.heard);
  }
}

TEST(SimulatedSecondaryNetwork, ShowThatCannotHappenReportsWhy) {
  Frames f;
  initialise(f);
  Listener listener;
  f.secondary.load("video", nullptr);
  f.secondary.load("rewarded", nullptr);
  f.runFor(0.5);
  f.secondary.show("never-loaded", &listener);
  f.secondary.show("video", &listener);
  f.secondary.show("rewarded", &listener);  // the video holds the screen
  f.secondary.closeFullScreenAd();
  f.secondary.show("video", &listener);  // used up by the first show
  f.runFor(1);
  // All five calls are made without a frame between them, and their answers arrive in call order.
  // The rewarded show is refused because the video holds the screen, and the last one because the
  // video's only loaded ad has been spent.
  EXPECT_THAT(listener.seen,
              ElementsAre("showFailed never-loaded NotReady", "started video", "showFailed rewarded AlreadyShowing",
                          "complete video Completed", "showFailed video NotReady"));
  // Contrast this with a show that is scripted to fail, which does use up the ad. A refusal
  // because the screen is taken leaves it ready for another try.
  EXPECT_TRUE(f.secondary.isReady("rewarded")) << "a refused show keeps the loaded ad";
  EXPECT_EQ(f.secondary.countCalls("secondary.show placement=video listener=yes"), 2);
}

TEST(SimulatedSecondaryNetwork, AutoCloseReportsTheScriptedCompletion) {
  Frames f;
  initialise(f);
  f.secondary.setAutoClose(2.0);
  // Applies to placements with no outcome of their own, as "video" has none in this test. The
  // automatic close must report this completion just as a close by hand would.
  f.secondary.setDefaultShowOutcome(Secondary::ShowOutcome::endsWith(ShowCompletion::Skipped));
  Listener listener;
  f.secondary.load("video", nullptr);
  f.runFor(0.5);
  f.secondary.show("video", &listener);
  // Two seconds at 60 fps is 120 frames from the show.
  EXPECT_EQ(f.framesUntil([&] { return !f.secondary.fullScreenPlacement(); }), 120);
  f.frame();
  EXPECT_THAT(listener.seen, ElementsAre("started video", "complete video Skipped"));
}

// ---- Secondary: the banner ----

TEST(SimulatedSecondaryNetwork, BannerLoadsShowsAndHidesThroughItsCallbacks) {
  Frames f;
  initialise(f);
  std::vector<std::string> seen;
  SecondaryBannerLoadOptions load{.onLoaded = [&] { seen.push_back("loaded"); },
                                  .onError = [&](const std::string& m) { seen.push_back("error " + m); }};
  // Designated initialisers have to follow the order in which the fields are declared, which is
  // why onClicked comes first although it is neither the first nor the last event to arrive.
  SecondaryBannerShowOptions show{.onClicked = [&] { seen.push_back("clicked"); },
                                  .onHidden = [&] { seen.push_back("hidden"); },
                                  .onShown = [&] { seen.push_back("shown"); }};
  f.secondary.scriptNextLoads("banner", {Secondary::LoadOutcome::fail(SecondaryLoadError::NoFill, "no banner")});
  f.secondary.setBannerPosition(AdPosition::Top);
  f.secondary.loadBanner("banner", load);
  // Showing too early is not remembered: the banner does not appear once a later load succeeds,
  // and only the journal tells of the attempt.
  f.secondary.showBanner("banner", show);  // not loaded yet: nothing
  f.runFor(0.5);
  EXPECT_FALSE(f.secondary.banner());
  f.secondary.loadBanner("banner", load);
  f.runFor(0.5);
  ASSERT_TRUE(f.secondary.banner());
  EXPECT_FALSE(f.secondary.banner()->visible);
  // A banner that has loaded but is still hidden cannot be clicked. The call returns false and no
  // clicked callback follows.
  EXPECT_FALSE(f.secondary.clickBanner());
  f.secondary.showBanner("banner", show);
  f.secondary.setBannerPosition(AdPosition::BottomLeft);  // applies from the next show
  EXPECT_TRUE(f.secondary.banner()->visible);
  // The position is read at the moment of showing, so a change made while the banner is up leaves
  // it at the top.
  EXPECT_EQ(f.secondary.banner()->position, AdPosition::Top);
  f.frame();
  EXPECT_TRUE(f.secondary.clickBanner());
  f.frame();
  f.secondary.hideBanner();
  // The second hide has nothing to hide. It is journaled as "(not shown)" and does not call
  // onHidden again.
  f.secondary.hideBanner();
  f.frame();
  EXPECT_THAT(seen, ElementsAre("error no banner", "loaded", "shown", "clicked", "hidden"));
  // The journal lists calls that an app would make. Scripting a load and clicking the banner steer
  // the simulation and leave no entry.
  EXPECT_THAT(f.secondary.journal(),
              ElementsAre("secondary.bannerPosition pos=Top", "secondary.loadBanner placement=banner",
                          "secondary.showBanner placement=banner (not loaded)", "secondary.loadBanner placement=banner",
                          "secondary.showBanner placement=banner", "secondary.bannerPosition pos=BottomLeft",
                          "secondary.hideBanner", "secondary.hideBanner (not shown)"));
}

TEST(SimulatedSecondaryNetwork, BannerCallbacksOfAGoneOwnerAreDropped) {
  Frames f;
  initialise(f);
  auto owner = std::make_unique<CallbackOwner>();
  int calls = 0;
  // The guard travels inside the load options, so it covers the callbacks passed with it. The load
  // itself goes on after the owner has gone.
  f.secondary.loadBanner("banner", {.onLoaded = [&] { ++calls; }, .onError = {}, .guard = owner->guard()});
  owner.reset();
  f.runFor(0.5);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(f.secondary.countEvents("secondary.bannerLoaded placement=banner (unheard)"), 1);
  EXPECT_TRUE(f.secondary.banner()) << "the banner itself still loaded";
}

// ---- A device that cannot load anything ----

// The ad manager answers every failed primary load with a fresh request at
// once. On a device without a connection that loop is paced only by the
// network's latency: with the default half second, 120 requests a minute for
// each of the interstitial and the rewarded ad, whatever the frame rate
// (frames that do not divide the latency round each wait up to a frame).
TEST(SimulatedAdNetworksOffline, ReRequestingOnEveryFailureIsPacedByLoadLatency) {
  struct Case {
    int fps;
    int failuresAMinute;
  };
  // The wait is rounded up to whole frames: 30 at 60 fps, and 3600 / 30 gives 120 failures. At 144
  // fps it is 72 of 8640 frames, again 120. At 45 fps 22.5 frames become 23, and 2700 / 23 gives
  // 117 full waits.
  for (const Case& c : {Case{60, 120}, Case{30, 120}, Case{144, 120}, Case{45, 117}}) {
    SCOPED_TRACE(c.fps);
    Frames f(c.fps);
    f.primary.setLoadOutcome(Primary::AdKind::Interstitial, Primary::LoadOutcome::offline());
    f.primary.setLoadOutcome(Primary::AdKind::Rewarded, Primary::LoadOutcome::offline());
    std::shared_ptr<InterstitialAd> interstitial;
    std::shared_ptr<RewardedAd> rewarded;
    CallbackOwner manager;
    std::function<void()> requestInterstitial = [&] {
      // When called from the failure handler, this drops the test's reference to the very ad whose
      // handler is running. It relies on the network keeping that ad alive until its subscribers
      // have returned.
      interstitial = f.primary.createInterstitial(kInterstitialId);
      interstitial->onFailedToLoad().subscribe([&](const AdError&) { requestInterstitial(); }, manager.guard());
      interstitial->load(emptyRequest());
    };
    std::function<void()> requestRewarded = [&] {
      rewarded = f.primary.createRewardedAd(kRewardedId);
      rewarded->onFailedToLoad().subscribe([&](const AdError&) { requestRewarded(); }, manager.guard());
      rewarded->load(emptyRequest());
    };
    requestInterstitial();
    requestRewarded();
    f.runFor(60);
    EXPECT_EQ(f.primary.countEvents("interstitial.failedToLoad"), c.failuresAMinute);
    EXPECT_EQ(f.primary.countEvents("rewarded.failedToLoad"), c.failuresAMinute);
    // The first request plus one per failure.
    EXPECT_EQ(f.primary.countCalls("interstitial.load"), c.failuresAMinute + 1);
    // Each failure starts one new load, and the last of them is still unanswered when the minute
    // ends. At 60 fps failure 120 falls in the very last frame, leaving 121 loads in all.
    EXPECT_EQ(f.primary.countCalls("rewarded.load"), c.failuresAMinute + 1);
    EXPECT_EQ(f.primary.pendingCallbacks(), 2) << "one load in flight for each ad";
  }
}

}  // namespace
}  // namespace hauler
