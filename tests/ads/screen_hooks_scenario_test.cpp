// The screen ad hooks on a running ad manager: their banners in order, the
// interstitial turn kept in "CO", the timed ending and loading screens, and
// the button hider.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ads/EndingMenuAds.h"
#include "ads/GamePlayAds.h"
#include "ads/HideButtons.h"
#include "ads/LEVELcOMPO.h"
#include "ads/LoadingAds.h"
#include "ads/PauseAds.h"
#include "platform/ui.h"
#include "tests/ads/ad_test_scene.h"

namespace hauler {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// "show top-left-small", "hide bottom-left-large", ...: the banner calls of
// the journal, with the secondary network's interstitial shows.
std::vector<std::string> adCalls(test::AdScene& s) {
  std::vector<std::string> out;
  for (const auto& line : s.primary().journal()) {
    // The text after "id=" is the banner's name, so "banner.show id=top-left-small" becomes "show
    // top-left-small".
    if (line.rfind("banner.show ", 0) == 0) out.push_back("show " + line.substr(line.find("id=") + 3));
    if (line.rfind("banner.hide ", 0) == 0) out.push_back("hide " + line.substr(line.find("id=") + 3));
    if (line.rfind("interstitial.show", 0) == 0) out.push_back("primary interstitial");
  }
  // The secondary journal is read after the primary one, so its shows come last in the result
  // whatever the real order was. The order is meaningful only within one network.
  for (const auto& line : s.secondary().journal())
    if (line.rfind("secondary.show placement=video", 0) == 0) out.push_back("secondary interstitial");
  return out;
}

// An ad scene whose hook object starts inactive; the networks have started.
template <class Hook>
struct HookScene {
  HookScene()
      : s([](World& w) {
          // The object is made inactive before the hook is added, so the hook does not run until a
          // test opens the screen.
          SceneObject& screen = w.create("Screen");
          screen.setActive(false);
          screen.add<Hook>();
        }) {
    // The networks load first and the journals are emptied afterwards, which leaves only the calls
    // caused by the hook.
    s.startNetworks();
    s.primary().clearJournal();
    s.secondary().clearJournal();
  }
  // The screen is created after the manager's object and is therefore the last root.
  SceneObject& screen() { return *s.rt.world().roots().back(); }
  void open() { screen().setActive(true); }
  void close() { screen().setActive(false); }
  std::int32_t co() { return s.rt.settings().get("CO"); }

  test::AdScene s;
};

// ---- Banner hooks ----

template <class Hook>
void expectBanners(const std::vector<std::string>& shown, const std::vector<std::string>& hidden) {
  HookScene<Hook> h;
  // With 2 in "CO" no interstitial takes its turn, as the cases below show, so the lists hold
  // banner calls alone.
  h.s.rt.settings().set("CO", 2);
  h.open();
  EXPECT_THAT(adCalls(h.s), ElementsAreArray(shown));
  // Emptied between opening and closing, so that the second comparison sees only the hides.
  h.s.primary().clearJournal();
  h.close();
  EXPECT_THAT(adCalls(h.s), ElementsAreArray(hidden));
}

TEST(ScreenHookBanners, ShownWhenOpenedAndHiddenWhenClosedInOrder) {
  {
    SCOPED_TRACE("GamePlayAds");
    expectBanners<GamePlayAds>({"show top-left-small", "show top-right-small", "show bottom-left-large"},
                               {"hide top-left-small", "hide top-right-small", "hide bottom-left-large"});
  }
  {
    SCOPED_TRACE("LEVELcOMPO");
    expectBanners<LEVELcOMPO>({"show top-left-small", "show top-right-small", "show bottom-left-large"},
                              {"hide top-left-small", "hide top-right-small", "hide bottom-left-large"});
  }
  {
    SCOPED_TRACE("PauseAds");
    expectBanners<PauseAds>({"show top-left-small", "show top-right-small", "show bottom-right-large"},
                            {"hide top-left-small", "hide top-right-small", "hide bottom-right-large"});
  }
}

// ---- The interstitial turn ----

TEST(ScreenHookInterstitialTurn, AlternatesThroughCO) {
  struct Case {
    std::int32_t co;
    std::vector<std::string> firstShow;
    std::int32_t coAfterFirst;
    std::vector<std::string> secondShow;
    std::int32_t coAfterSecond;
  };
  // A stored 0 shows the primary interstitial and becomes 1; a stored 1 shows the secondary one
  // and becomes 0. The values 2 and -1 show nothing and stay as they are, so the turn never
  // recovers from them by itself.
  const Case cases[] = {
      {0, {"primary interstitial"}, 1, {"secondary interstitial"}, 0},
      {1, {"secondary interstitial"}, 0, {"primary interstitial"}, 1},
      {2, {}, 2, {}, 2},
      {-1, {}, -1, {}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.co);
    HookScene<PauseAds> h;
    h.s.rt.settings().set("CO", c.co);
    // Reading also empties both journals, so each call reports only what happened since the one
    // before.
    auto interstitials = [&] {
      std::vector<std::string> out;
      for (const auto& call : adCalls(h.s))
        if (call.find("interstitial") != std::string::npos) out.push_back(call);
      h.s.primary().clearJournal();
      h.s.secondary().clearJournal();
      return out;
    };
    h.open();
    EXPECT_THAT(interstitials(), ElementsAreArray(c.firstShow));
    EXPECT_EQ(h.co(), c.coAfterFirst);
    h.close();
    h.s.rt.runSeconds(1);  // the next primary interstitial has loaded
    // The result is dropped on purpose. The call only clears the journals before the second
    // opening.
    interstitials();
    h.open();
    EXPECT_THAT(interstitials(), ElementsAreArray(c.secondShow));
    EXPECT_EQ(h.co(), c.coAfterSecond);
  }
}

TEST(ScreenHookInterstitialTurn, TwoHooksOpenedTogetherTakeOneTurnEach) {
  // Both hooks sit under one inactive panel, so that activating it enables them together.
  test::AdScene s([](World& w) {
    SceneObject& panel = w.create("Panel");
    panel.setActive(false);
    w.create("Game", &panel).add<GamePlayAds>();
    w.create("Complete", &panel).add<LEVELcOMPO>();
  });
  s.startNetworks();
  s.primary().clearJournal();
  s.rt.world().roots().back()->setActive(true);
  std::vector<std::string> interstitials;
  for (const auto& call : adCalls(s))
    if (call.find("interstitial") != std::string::npos) interstitials.push_back(call);
  // The first hook reads 0 and stores 1 before the second one reads it, and the second stores 0
  // again. If the value were written later, both would take the same turn.
  EXPECT_THAT(interstitials, ElementsAre("primary interstitial", "secondary interstitial"));
  EXPECT_EQ(s.rt.settings().get("CO"), 0);
}

TEST(ScreenHookInterstitialTurn, BeforeThePrimaryNetworkHasStartedTheTurnPassesWithoutAnAd) {
  // This hook is active from the start and runs in the first frame, before the primary network has
  // created any ad.
  test::AdScene s([](World& w) { w.create("Pause").add<PauseAds>(); });
  s.rt.step();
  EXPECT_THAT(adCalls(s), IsEmpty());
  // The turn is counted when the hook asks for an ad, whether or not one appears.
  EXPECT_EQ(s.rt.settings().get("CO"), 1);
}

// ---- Timed screens ----

TEST(EndingMenuAdsScreen, ShowsLargeBannersThenAnInterstitialThenHidesInOrder) {
  HookScene<EndingMenuAds> h;
  // Time is stopped beforehand to show that opening the screen sets the scale back to 1. The waits
  // that follow would otherwise never end.
  h.s.rt.world().clock().setTimeScale(0);
  h.open();
  EXPECT_EQ(h.s.rt.world().clock().timeScale(), 1.0f);
  EXPECT_THAT(adCalls(h.s), ElementsAre("show bottom-left-large", "show bottom-right-large"));
  // The checks at 0.95 and 1.05 seconds enclose the interstitial, due one second after opening.
  h.s.rt.runSeconds(0.95);
  EXPECT_EQ(adCalls(h.s).size(), 2u);
  h.s.rt.runSeconds(0.1);
  EXPECT_EQ(adCalls(h.s).back(), "primary interstitial");
  EXPECT_EQ(h.co(), 1);
  // The total is now 4.95 seconds and the next step makes it 5.05, so the hides come at five
  // seconds, four after the interstitial.
  h.s.rt.runSeconds(3.9);
  EXPECT_EQ(adCalls(h.s).size(), 3u);
  h.s.rt.runSeconds(0.1);
  const auto calls = adCalls(h.s);
  // The first three calls, two banners and the interstitial, are skipped. The hides include the
  // two small top banners, which this screen never showed itself.
  EXPECT_THAT(
      std::vector<std::string>(calls.begin() + 3, calls.end()),
      ElementsAre("hide top-left-small", "hide top-right-small", "hide bottom-left-large", "hide bottom-right-large"));
  h.s.rt.step(2);
  EXPECT_EQ(h.s.rt.world().runningSequences(), 0);
}

TEST(EndingMenuAdsScreen, ClosedMidwayLeavesItsBannersUp) {
  HookScene<EndingMenuAds> h;
  h.open();
  h.s.rt.runSeconds(0.5);
  h.close();
  // Six more seconds pass both the interstitial and the hides. Neither happens, because closing
  // the screen ends its sequence.
  h.s.rt.runSeconds(6);
  EXPECT_THAT(adCalls(h.s), ElementsAre("show bottom-left-large", "show bottom-right-large"));
  EXPECT_EQ(h.co(), 0) << "no interstitial was shown";
  int visible = 0;
  for (const auto& b : h.s.primary().banners()) visible += b.visible ? 1 : 0;
  // These are the two large bottom banners, which stay up because only the abandoned sequence
  // would have hidden them.
  EXPECT_EQ(visible, 2);
}

TEST(LoadingAdsScreen, ShowsSmallBannersAndLoadsSceneTwoAfterSixSeconds) {
  HookScene<LoadingAds> h;
  // With two further scenes registered, the final check can tell which of them was loaded.
  h.s.rt.scenes().addBuilder("One", [](World& w) { w.create("One"); });
  h.s.rt.scenes().addBuilder("Two", [](World& w) { w.create("Two"); });
  h.s.rt.world().clock().setTimeScale(0);
  h.open();
  EXPECT_EQ(h.s.rt.world().clock().timeScale(), 1.0f);
  struct Mark {
    double after;  // seconds since the last mark
    std::vector<std::string> calls;
    const char* scene;
  };
  // The times add up to 1.95, 2.05, 4.95, 5.05, 5.95 and 6.05 seconds, on either side of the show
  // at two, the hide at five and the scene change at six. The journal is not emptied in between,
  // so each list repeats the calls before it.
  const Mark marks[] = {
      {1.95, {}, "Ads"},
      {0.1, {"show top-left-small", "show top-right-small"}, "Ads"},
      {2.9, {"show top-left-small", "show top-right-small"}, "Ads"},
      {0.1, {"show top-left-small", "show top-right-small", "hide top-left-small", "hide top-right-small"}, "Ads"},
      {0.9, {"show top-left-small", "show top-right-small", "hide top-left-small", "hide top-right-small"}, "Ads"},
      {0.1, {"show top-left-small", "show top-right-small", "hide top-left-small", "hide top-right-small"}, "Two"},
  };
  for (const Mark& m : marks) {
    h.s.rt.runSeconds(m.after);
    SCOPED_TRACE(h.s.rt.world().clock().time());
    EXPECT_THAT(adCalls(h.s), ElementsAreArray(m.calls));
    EXPECT_EQ(h.s.rt.world().activeSceneName(), m.scene);
  }
  EXPECT_NE(ADManager::Instance(h.s.rt.world()), nullptr) << "the manager outlives the loading screen";
}

TEST(LoadingAdsScreen, ClosedBeforeTheBannersShowLoadsNothing) {
  HookScene<LoadingAds> h;
  h.open();
  // One second is before the banners are due at two, and the seven that follow go past the scene
  // change at six.
  h.s.rt.runSeconds(1);
  h.close();
  h.s.rt.runSeconds(7);
  EXPECT_THAT(adCalls(h.s), IsEmpty());
  EXPECT_EQ(h.s.rt.world().activeSceneName(), "Ads");
}

// ---- Button hider ----

TEST(HideButtonsTest, HidesAndShowsTheButtonImagesOnly) {
  Runtime rt(test::gameOptions());
  test::loadBuilt(rt, "Buttons", [](World& w) {
    SceneObject& a = w.create("A");
    a.add<ImageWidget>();
    SceneObject& b = w.create("B");
    b.add<ImageWidget>();
    w.create("Hider").add<HideButtons>([&](HideButtons& h) { h.btn = {&a, &b}; });
    // A second hider without any buttons, created last, so that it takes over the shared instance
    // when it starts.
    w.create("Empty").add<HideButtons>();
  });
  rt.step();
  World& w = rt.world();
  HideButtons& hider = *w.findNamed("Hider")->get<HideButtons>();
  EXPECT_EQ(HideButtons::Instance.get(), w.findNamed("Empty")->get<HideButtons>()) << "the last to start";
  // The first hider is used through its own pointer and still works, although the shared instance
  // now points to the other one.
  hider.HideBtns();
  for (const char* name : {"A", "B"}) {
    // Only the image is switched off. The object stays active, so its other components are not
    // disabled with it.
    EXPECT_FALSE(w.findNamed(name)->get<ImageWidget>()->enabled()) << name;
    EXPECT_TRUE(w.findNamed(name)->activeInScene()) << name;
  }
  hider.ShowBtns();
  for (const char* name : {"A", "B"}) EXPECT_TRUE(w.findNamed(name)->get<ImageWidget>()->enabled()) << name;
  // An empty button list is no error: nothing happens and nothing is logged.
  w.findNamed("Empty")->get<HideButtons>()->HideBtns();
  EXPECT_THAT(rt.log().lines(), IsEmpty());
}

TEST(HideButtonsTest, AButtonWithoutAnImageIsReportedAndTheOthersStillHide) {
  Runtime rt(test::gameOptions());
  test::loadBuilt(rt, "Buttons", [](World& w) {
    SceneObject& bare = w.create("Bare");
    SceneObject& a = w.create("A");
    a.add<ImageWidget>();
    // The button with an image comes last, so it is hidden only if the loop carries on after both
    // the bare object and the null entry.
    w.create("Hider").add<HideButtons>([&](HideButtons& h) { h.btn = {&bare, nullptr, &a}; });
  });
  rt.step();
  rt.world().findNamed("Hider")->get<HideButtons>()->HideBtns();
  EXPECT_FALSE(rt.world().findNamed("A")->get<ImageWidget>()->enabled());
  // One line for the object without an image and one for the null entry, each naming the field
  // concerned.
  ASSERT_EQ(rt.log().lines().size(), 2u);
  for (const auto& line : rt.log().lines()) {
    EXPECT_EQ(line.level, LogLine::Level::Diagnostic);
    EXPECT_NE(line.text.find("btn"), std::string::npos) << line.text;
  }
}

}  // namespace
}  // namespace hauler
