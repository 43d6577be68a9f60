// The ad manager on the simulated networks: start-up of both networks,
// banners, the full-screen ads with their reloads and fallbacks, and the
// answers to every network event.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/ads/ad_test_scene.h"

namespace hauler {
namespace {

using ::testing::ElementsAre;
using Primary = SimulatedPrimaryNetwork;
using Secondary = SimulatedSecondaryNetwork;
using test::AdScene;
using test::kBannerPlacement;
using test::kInterstitialPlacement;
using test::kRewardedPlacement;

// Searching backwards from position 0 can match only at the start of a line, which makes this a
// prefix test. The order of the lines is kept.
std::vector<std::string> withPrefix(const std::vector<std::string>& lines, const std::string& prefix) {
  std::vector<std::string> out;
  for (const auto& l : lines)
    if (l.rfind(prefix, 0) == 0) out.push_back(l);
  return out;
}

// ---- Start-up ----

TEST(AdManagerStartUp, PrimaryStartsOnTheFirstFrameAndRequestsThroughTheMainThread) {
  AdScene s;
  // A single frame yields just the three set-up calls. The requests come later, once the network
  // has answered the initialisation.
  s.rt.step();
  EXPECT_THAT(s.primary().journal(),
              ElementsAre("primary.pauseAppOnBackground on", "primary.requestConfiguration childDirected=yes",
                          "primary.initialise"));
  s.rt.runSeconds(1);
  const auto& j = s.primary().journal();
  // The fourth entry is read by index next, so the size is asserted first.
  ASSERT_GE(j.size(), 4u);
  EXPECT_EQ(j[3], "primary.runOnMainThread");
  // The list is compared in order: the banner at the top, then the four small corners, then the
  // four large ones. Only the distinct ids of the test scene tell banners of equal size apart.
  EXPECT_THAT(withPrefix(j, "banner.create"),
              ElementsAre("banner.create id=smart-top size=Banner pos=Top",
                          "banner.create id=bottom-left-small size=Banner pos=BottomLeft",
                          "banner.create id=bottom-right-small size=Banner pos=BottomRight",
                          "banner.create id=top-left-small size=Banner pos=TopLeft",
                          "banner.create id=top-right-small size=Banner pos=TopRight",
                          "banner.create id=bottom-left-large size=MediumRectangle pos=BottomLeft",
                          "banner.create id=bottom-right-large size=MediumRectangle pos=BottomRight",
                          "banner.create id=top-left-large size=MediumRectangle pos=TopLeft",
                          "banner.create id=top-right-large size=MediumRectangle pos=TopRight"));
  // One load and one hide for each of the nine banners. The hides go with the invisible but loaded
  // state checked at the end.
  EXPECT_EQ(s.primary().countCalls("banner.load"), 9);
  EXPECT_EQ(s.primary().countCalls("banner.hide"), 9);
  EXPECT_EQ(s.primary().countCalls("interstitial.create id=interstitial"), 1);
  EXPECT_EQ(s.primary().countCalls("rewarded.create id=rewarded"), 1);
  EXPECT_EQ(s.primary().countCalls("interstitial.load"), 1);
  EXPECT_EQ(s.primary().countCalls("rewarded.load"), 1);
  // Loaded, yet none on screen until a screen asks.
  for (const auto& b : s.primary().banners()) {
    EXPECT_FALSE(b.visible) << b.adUnitId;
    EXPECT_TRUE(b.loaded) << b.adUnitId;
  }
}

TEST(AdManagerStartUp, SecondaryStartsAfterThreeScaledSecondsAndLoadsThreeSecondsLater) {
  AdScene s;
  s.rt.step();
  // The check at 2.9 seconds and the one 0.1 later enclose the three-second delay from both sides.
  s.rt.runSeconds(2.9);
  EXPECT_EQ(s.secondary().countCalls("secondary.initialise"), 0);
  s.rt.runSeconds(0.1);
  EXPECT_THAT(s.secondary().journal(), ElementsAre("secondary.initialise game=game-1 test=no listener=yes"));
  // Initialised 0.1 s later; the loads follow 3 s after that.
  s.rt.runSeconds(3.0);
  // About 6.0 seconds have passed. Initialised at about 3.1 and waiting three more, the loads are
  // due near 6.1, which the next 0.15 seconds cover.
  EXPECT_EQ(s.secondary().countCalls("secondary.loadBanner"), 0);
  s.rt.runSeconds(0.15);
  // The banner position is set before the banner is loaded, and both full-screen placements load
  // with the manager listening.
  EXPECT_THAT(s.secondary().journal(),
              ElementsAre("secondary.initialise game=game-1 test=no listener=yes", "secondary.bannerPosition pos=Top",
                          "secondary.loadBanner placement=banner", "secondary.load placement=video listener=yes",
                          "secondary.load placement=rewardedVideo listener=yes"));
}

TEST(AdManagerStartUp, DelaysStallWhileTheTimeScaleIsZero) {
  AdScene s;
  s.rt.step();
  // The scale drops to zero after the first frame, once the manager has started, so it is a
  // running start-up that stalls.
  s.rt.world().clock().setTimeScale(0);
  s.rt.runSeconds(10);
  EXPECT_EQ(s.secondary().countCalls("secondary.initialise"), 0);
  EXPECT_EQ(s.primary().countCalls("banner.create"), 9) << "the primary chain waits for no game time";
  s.rt.world().clock().setTimeScale(1);
  // A full three seconds at normal scale are enough for the start, although the ten seconds before
  // them counted for nothing.
  s.rt.runSeconds(3);
  EXPECT_EQ(s.secondary().countCalls("secondary.initialise"), 1);
}

TEST(AdManagerStartUp, TestModeFollowsTestADS) {
  // A custom author function replaces the default one instead of adding to it, so it has to call
  // authorIds itself. Without that the game id expected below would not be set.
  AdScene s({}, [](ADManager& m) {
    test::authorIds(m);
    m.TestADS = true;
  });
  s.rt.runSeconds(3.1);
  EXPECT_EQ(s.secondary().countCalls("secondary.initialise game=game-1 test=yes"), 1);
}

TEST(AdManagerStartUp, SecondaryInitialisationFailureIsNotRetried) {
  AdScene s;
  s.secondary().setInitOutcome(Secondary::InitOutcome::fails(SecondaryInitError::NetworkError, "offline"));
  s.rt.runSeconds(20);
  // After twenty seconds the journal still holds one line: neither a second attempt nor a load,
  // because loads follow only a successful initialisation.
  EXPECT_THAT(s.secondary().journal(), ElementsAre("secondary.initialise game=game-1 test=no listener=yes"));
}

TEST(AdManagerStartUp, PrimaryRequestsWhateverTheInitialisationStatus) {
  AdScene s;
  // The answer arrives but reports not ready, and the requests go out all the same. What releases
  // them is the answer itself; with one that never comes, nothing is requested, as a later test
  // shows.
  s.primary().setInitOutcome(Primary::InitOutcome::NotReady);
  s.rt.runSeconds(1);
  EXPECT_EQ(s.primary().countCalls("banner.create"), 9);
  EXPECT_EQ(s.primary().countCalls("interstitial.create"), 1);
}

// ---- The one manager ----

TEST(AdManagerSingleInstance, ASecondManagerDestroysItselfAndStartsNothing) {
  AdScene s;
  s.startNetworks();
  // The address is kept to prove after the scene change that the surviving manager is the same
  // object and not the newly built one.
  ADManager* first = &s.ads();
  // One banner is made visible beforehand, so that the last check can tell banners left alone from
  // banners hidden or made again.
  s.ads().ShowSmartTopBanner();
  s.rt.scenes().addBuilder("Next", [](World& w) { w.create("AdManager").add<ADManager>(test::authorIds); });
  ASSERT_TRUE(s.rt.load("Next"));
  // Two frames let the second manager start and its destruction take effect before the components
  // are counted.
  s.rt.step(2);
  EXPECT_EQ(&s.ads(), first);
  EXPECT_EQ(s.rt.world().componentsOf<ADManager>().size(), 1u);
  EXPECT_EQ(s.primary().countCalls("primary.initialise"), 1);
  // Four seconds are longer than the secondary network's start delay, so a delay begun by the
  // second manager would have ended and shown up as another initialisation.
  s.rt.runSeconds(4);
  EXPECT_EQ(s.secondary().countCalls("secondary.initialise"), 1);
  // Nine banners and not eighteen: the second manager created none.
  EXPECT_EQ(s.primary().banners().size(), 9u);
  EXPECT_TRUE(s.primary().banners()[0].visible) << "the first manager's banners stay where they were";
}

// ---- Full-screen ads of the primary network ----

TEST(AdManagerInterstitial, ShownThenClosedRequestsTwiceAndTheSecondReplacesTheFirst) {
  AdScene s;
  s.startNetworks();
  const InterstitialAd* shown = s.ads().interstitial.get();
  ASSERT_TRUE(shown->isLoaded());
  // The creation count tells the story: one from the start-up, two after the show, three after the
  // close.
  s.ads().ShowPrimaryInterstitial();
  EXPECT_EQ(s.primary().countCalls("interstitial.show id=interstitial"), 1);
  EXPECT_EQ(s.primary().countCalls("interstitial.create"), 2) << "requested at once by the show path";
  const InterstitialAd* fromShow = s.ads().interstitial.get();
  EXPECT_NE(fromShow, shown);
  // A frame runs between each network action and the check of its log line, which gives the event
  // time to reach the manager.
  s.rt.step();
  EXPECT_TRUE(s.logged("HandleAdOpened event received"));
  ASSERT_TRUE(s.primary().closeFullScreenAd());
  s.rt.step();
  EXPECT_TRUE(s.logged("HandleAdClosed event received"));
  EXPECT_EQ(s.primary().countCalls("interstitial.create"), 3) << "and again by the shown ad's close";
  // The ad requested by the show path is replaced here without ever having been shown.
  EXPECT_NE(s.ads().interstitial.get(), fromShow);
}

TEST(AdManagerInterstitial, NotLoadedFallsBackToTheSecondaryAndIsReplaced) {
  AdScene s;
  // A load takes half a second by default, so after 0.3 seconds the ad exists but has no content.
  s.rt.runSeconds(0.3);  // requested, not yet answered
  const InterstitialAd* unloaded = s.ads().interstitial.get();
  ASSERT_NE(unloaded, nullptr);
  ASSERT_FALSE(unloaded->isLoaded());
  s.ads().ShowPrimaryInterstitial();
  EXPECT_EQ(s.primary().countCalls("interstitial.show"), 0);
  // The secondary network has not been initialised this early either, yet the fallback call is
  // still made.
  EXPECT_EQ(s.secondary().countCalls("secondary.show placement=video listener=yes"), 1);
  EXPECT_NE(s.ads().interstitial.get(), unloaded);
  // One load from the start-up and one for the replacement. The unanswered ad is dropped rather
  // than waited for.
  EXPECT_EQ(s.primary().countCalls("interstitial.load"), 2);
}

TEST(AdManagerInterstitial, FailedLoadsAreReRequestedAtOnceWithTheirLogLine) {
  AdScene s;
  // Scripted outcomes are used up in order, one for each load. The interstitial fails twice and
  // fills on the third load; the rewarded ad fails once and fills on the second.
  s.primary().scriptNextLoads(Primary::AdKind::Interstitial,
                              {Primary::LoadOutcome::fail(AdErrorKind::NoFill, "No ad"),
                               Primary::LoadOutcome::fail(AdErrorKind::NetworkError, "Offline")});
  s.primary().scriptNextLoads(Primary::AdKind::Rewarded, {Primary::LoadOutcome::fail(AdErrorKind::NoFill, "None")});
  s.rt.runSeconds(3);
  EXPECT_EQ(s.primary().countCalls("interstitial.load"), 3);
  EXPECT_EQ(s.primary().countCalls("rewarded.load"), 2);
  const auto& lines = s.rt.world().log().lines();
  std::vector<std::string> texts;
  for (const auto& l : lines) texts.push_back(l.text);
  // Both ads load in step, half a second a round. Both fail in the first round; in the second the
  // interstitial fails while the rewarded ad loads; in the third the interstitial loads.
  EXPECT_THAT(withPrefix(texts, "Handle"),
              ElementsAre("HandleFailedToReceiveAd event received with message: NoFill: No ad",
                          "HandleRewardedAdFailedToLoad event received with message: NoFill: None",
                          "HandleFailedToReceiveAd event received with message: NetworkError: Offline",
                          "HandleRewardedAdLoaded event received", "HandleAdLoaded event received"));
  EXPECT_TRUE(s.ads().interstitial->isLoaded());
}

// The re-request loop of an offline device is paced by the network's load
// latency alone: 120 requests a minute for each ad at the default half
// second, and never inside the failing load call.
TEST(AdManagerInterstitial, AnOfflineDeviceRequestsTwiceASecondPerAd) {
  AdScene s;
  // These outcomes apply to every later load, unlike scripted ones, so the failures never run out
  // during the test.
  s.primary().setLoadOutcome(Primary::AdKind::Interstitial, Primary::LoadOutcome::offline());
  s.primary().setLoadOutcome(Primary::AdKind::Rewarded, Primary::LoadOutcome::offline());
  // One second of warm-up keeps the start-up out of the measurement. Only the differences from
  // these counts are compared below.
  s.rt.runSeconds(1);
  const int interstitialsBefore = s.primary().countCalls("interstitial.load");
  const int rewardedBefore = s.primary().countCalls("rewarded.load");
  s.rt.runSeconds(60);
  EXPECT_EQ(s.primary().countCalls("interstitial.load") - interstitialsBefore, 120);
  EXPECT_EQ(s.primary().countCalls("rewarded.load") - rewardedBefore, 120);
  // A higher number would mean that one failure starts more than one new request, so that the
  // request chains multiply.
  EXPECT_EQ(s.primary().pendingCallbacks(), 2) << "one load in flight for each ad";
}

TEST(AdManagerRewarded, ShowPathsOfThePrimaryRewardedAd) {
  AdScene s;
  s.startNetworks();
  // Loaded: shown, and nothing requested until it closes.
  s.ads().ShowPrimaryRewardedVideo();
  EXPECT_EQ(s.primary().countCalls("rewarded.show id=rewarded"), 1);
  // Unlike the interstitial, showing a rewarded ad does not request its successor. The close does,
  // which raises the count to 2 below.
  EXPECT_EQ(s.primary().countCalls("rewarded.create"), 1);
  EXPECT_EQ(s.secondary().countCalls("secondary.show"), 0);
  s.rt.step();
  EXPECT_TRUE(s.logged("HandleRewardedAdOpening event received"));
  ASSERT_TRUE(s.primary().closeFullScreenAd());
  s.rt.step();
  EXPECT_TRUE(s.logged("HandleRewardedAdClosed event received"));
  EXPECT_EQ(s.primary().countCalls("rewarded.create"), 2);
  // Not loaded yet: the secondary placement, and a fresh primary request.
  ASSERT_FALSE(s.ads().rewardedAd->isLoaded());
  // The ad requested by the close has had a single frame and not the half second it needs. The
  // show therefore goes to the secondary network and makes a third primary ad.
  s.ads().ShowPrimaryRewardedVideo();
  EXPECT_EQ(s.secondary().countCalls("secondary.show placement=rewardedVideo listener=yes"), 1);
  EXPECT_EQ(s.primary().countCalls("rewarded.create"), 3);
}

TEST(AdManagerRewarded, AFailedShowIsOnlyLogged) {
  AdScene s;
  s.primary().setRewardedShowOutcome(Primary::RewardedShowOutcome::failsToShow(AdErrorKind::Internal, "Broken"));
  s.startNetworks();
  s.ads().ShowPrimaryRewardedVideo();
  s.rt.step(2);
  EXPECT_TRUE(s.logged("HandleRewardedAdFailedToShow event received with message: Internal: Broken"));
  // A failed show creates no replacement, in contrast to a failed load, which is requested again
  // at once.
  EXPECT_EQ(s.primary().countCalls("rewarded.create"), 1);
}

// ---- Before the primary network has started ----

TEST(AdManagerBeforeStart, ShowPathsDoNothingAndNoRewardedAdIsAvailable) {
  AdScene s;
  // Without an answer to the initialisation no ad is ever created, so the manager's ad pointers
  // stay null and every show path has to cope with that.
  s.primary().setInitOutcome(Primary::InitOutcome::NeverCompletes);
  s.startNetworks();
  ASSERT_EQ(s.ads().interstitial, nullptr);
  s.ads().ShowPrimaryInterstitial();
  s.ads().ShowPrimaryRewardedVideo();
  // Seven seconds suffice for the secondary rewarded placement to load, as the availability cases
  // below show. The answer is still no while the primary rewarded ad does not exist.
  EXPECT_FALSE(s.ads().isRewardedVideoAvailable());
  EXPECT_EQ(s.primary().countCalls("interstitial"), 0);
  EXPECT_EQ(s.primary().countCalls("rewarded"), 0);
  // The fallback needs a primary ad that exists but is not loaded. With no ad at all it is not
  // taken.
  EXPECT_EQ(s.secondary().countCalls("secondary.show"), 0);
}

// ---- Secondary network ----

TEST(AdManagerSecondary, BannerErrorsAreLoggedAndRetriedEveryThreeSeconds) {
  AdScene s;
  s.secondary().setLoadOutcome(kBannerPlacement, Secondary::LoadOutcome::fail(SecondaryLoadError::NoFill, "Empty"));
  while (s.rt.world().log().count("Banner Error: Empty") == 0 && s.rt.world().clock().time() < 10) s.rt.step();
  // The loop stops at the first banner error, so the waits below are measured from that error and
  // not from the start.
  ASSERT_EQ(s.secondary().countCalls("secondary.loadBanner"), 1);
  // 2.95 seconds after the error there is no retry yet; 0.05 later, at three seconds, there is.
  s.rt.runSeconds(2.95);
  EXPECT_EQ(s.secondary().countCalls("secondary.loadBanner"), 1);
  s.rt.runSeconds(0.05);
  EXPECT_EQ(s.secondary().countCalls("secondary.loadBanner"), 2);
  // Each attempt sets the position again before loading.
  EXPECT_EQ(s.secondary().countCalls("secondary.bannerPosition pos=Top"), 2);
  // The second load has to fail before its own three-second wait begins, and 3.5 seconds cover
  // both. The third load is then out but not yet answered, hence three loads and two errors.
  s.rt.runSeconds(3.5);
  EXPECT_EQ(s.secondary().countCalls("secondary.loadBanner"), 3);
  EXPECT_EQ(s.rt.world().log().count("Banner Error: Empty"), 2);
}

// What the secondary network last said about the rewarded placement, and
// whether the primary rewarded ad is loaded.
TEST(AdManagerSecondary, RewardedAvailability) {
  struct Case {
    const char* name;
    std::vector<Secondary::LoadOutcome> loads;  // of the rewarded placement, in order
    bool primaryFills;
    bool available;
  };
  const Case cases[] = {
      {"both loaded", {}, true, true},
      {"only the secondary loaded", {}, false, true},
      {"only the primary loaded", {Secondary::LoadOutcome::noFill()}, true, true},
      {"neither", {Secondary::LoadOutcome::noFill()}, false, false},
      // The unheard reload after a failure fills, yet the flag stays false.
      {"failure then unheard reload fills",
       {Secondary::LoadOutcome::noFill(), Secondary::LoadOutcome::fill()},
       false,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AdScene s;
    // The outcome has to stay at no fill for the whole start, because a failed primary load is
    // requested again at once and a single scripted failure would soon be followed by a fill.
    if (!c.primaryFills) s.primary().setLoadOutcome(Primary::AdKind::Rewarded, Primary::LoadOutcome::noFill());
    // An empty list leaves the default outcome, which fills. After one scripted failure the
    // manager reloads without listening, so the result of that reload cannot change its flag.
    s.secondary().scriptNextLoads(kRewardedPlacement, c.loads);
    s.startNetworks();
    // No frame runs between this and the check, so the ad in question is still the one without a
    // fill.
    if (!c.primaryFills) s.primary().setLoadOutcome(Primary::AdKind::Rewarded, Primary::LoadOutcome::fill());
    EXPECT_EQ(s.ads().isRewardedVideoAvailable(), c.available);
  }
}

TEST(AdManagerSecondary, ShowCompletePaths) {
  struct Case {
    const char* name;
    std::string placement;
    ShowCompletion completion;
    int listenedLoads;  // loads of the placement after the show, with the manager listening
    int unheardLoads;
    bool warns;
  };
  // Every finished show leads to one reload without a listener. A rewarded ad that was skipped or
  // ended in an error adds one with the manager listening, and only the rewarded error is logged
  // as a warning.
  const Case cases[] = {
      {"rewarded completed", kRewardedPlacement, ShowCompletion::Completed, 0, 1, false},
      {"rewarded skipped", kRewardedPlacement, ShowCompletion::Skipped, 1, 1, false},
      {"rewarded error", kRewardedPlacement, ShowCompletion::Error, 1, 1, true},
      {"interstitial skipped", kInterstitialPlacement, ShowCompletion::Skipped, 0, 1, false},
      {"interstitial error", kInterstitialPlacement, ShowCompletion::Error, 0, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AdScene s;
    s.secondary().setShowOutcome(c.placement, Secondary::ShowOutcome::endsWith(c.completion));
    s.primary().setLoadOutcome(Primary::AdKind::Rewarded, Primary::LoadOutcome::noFill());
    s.startNetworks();
    ASSERT_TRUE(s.ads().isRewardedVideoAvailable());
    // The start-up loads use the same journal text as a listened reload, so leaving them in would
    // raise the counts by one.
    s.secondary().clearJournal();
    if (c.placement == kRewardedPlacement)
      s.ads().ShowSecondaryRewardedVideo();
    else
      s.ads().ShowSecondaryInterstitial();
    s.rt.step();
    // The show outcome takes effect when the ad closes. The assert also proves that an ad was on
    // screen at all.
    ASSERT_TRUE(s.secondary().closeFullScreenAd());
    s.rt.runSeconds(1);
    EXPECT_TRUE(s.logged(c.placement + "-----------------------------"));
    EXPECT_EQ(s.secondary().countCalls("secondary.load placement=" + c.placement + " listener=yes"), c.listenedLoads);
    EXPECT_EQ(s.secondary().countCalls("secondary.load placement=" + c.placement + " listener=no"), c.unheardLoads);
    EXPECT_EQ(s.rt.world().log().count("The ad did not finish due to an error."), c.warns ? 1 : 0);
    if (c.warns) {
      const auto& lines = s.rt.world().log().lines();
      auto it = std::find_if(lines.begin(), lines.end(),
                             [](const LogLine& l) { return l.text == "The ad did not finish due to an error."; });
      EXPECT_EQ(it->level, LogLine::Level::Warning);
    }
    // A used rewarded ad leaves the flag as the last load report set it; the
    // primary has no rewarded ad here, so the availability is that flag.
    EXPECT_TRUE(s.ads().isRewardedVideoAvailable());
  }
}

TEST(AdManagerSecondary, AFailedShowReloadsWithTheManagerListening) {
  AdScene s;
  // The placement must be empty at the time of the show, but the reload that follows has to
  // succeed. The outcome is therefore switched back to a fill once the start-up is over.
  s.secondary().setLoadOutcome(kInterstitialPlacement, Secondary::LoadOutcome::noFill());
  s.startNetworks();
  s.secondary().setLoadOutcome(kInterstitialPlacement, Secondary::LoadOutcome::fill());
  s.secondary().clearJournal();
  s.ads().ShowSecondaryInterstitial();
  s.rt.runSeconds(1);
  // A show that could not begin leads to exactly one load, and the manager listens to it, whereas
  // a finished interstitial is reloaded unheard.
  EXPECT_THAT(s.secondary().journal(), ElementsAre("secondary.show placement=video listener=yes (not ready)",
                                                   "secondary.load placement=video listener=yes"));
  EXPECT_TRUE(s.secondary().isReady(kInterstitialPlacement));
}

}  // namespace
}  // namespace hauler
