// The ad manager's access point, its banner slots and where its ids come
// from.

#include "services/ADManager.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/test_runtime.h"

namespace hauler {
namespace {

using ::testing::ElementsAre;

// Returns the ids of the journalled banner calls of one kind, oldest first. The id is taken as
// everything from "id=" to the end of the line, so this suits "hide" lines; a "create" line would
// bring its size and position along. A matched line has to hold "id=".
std::vector<std::string> bannerCalls(SimulatedPrimaryNetwork& primary, const std::string& what) {
  std::vector<std::string> out;
  for (const auto& line : primary.journal())
    if (line.rfind("banner." + what, 0) == 0) out.push_back(line.substr(line.find("id=") + 3));
  return out;
}

struct Fixture {
  // Loads the scene but runs no frame, so a test can still change the ad networks before its first
  // step. The runtime is declared below but is already constructed when this body runs.
  explicit Fixture(bool withManager = true, const std::function<void(ADManager&)>& author = {}) {
    // The builder is stored in the runtime's scene list, so it takes copies of the arguments
    // rather than references to them.
    test::loadBuilt(rt, "Ads", [withManager, author](World& w) {
      w.create("Other");
      if (withManager)
        w.create("AdManager").add<ADManager>([&](ADManager& m) {
          // The default author is an empty function, and calling one throws
          // std::bad_function_call.
          if (author) author(m);
        });
    });
  }
  Runtime rt{test::gameOptions()};
};

TEST(ADManagerInstance, IsNullWithoutAManager) {
  Fixture f(false);
  EXPECT_EQ(ADManager::Instance(f.rt.world()), nullptr);
}

TEST(ADManagerInstance, FindsAManagerWhoseSlotWasEmptiedAndKeepsItAcrossLoads) {
  Fixture f;
  ADManager* created = f.rt.world().findFirst<ADManager>();
  ASSERT_EQ(ADManager::Instance(f.rt.world()), created);
  // With the static slot emptied, Instance has to find the manager in the world again and return
  // the same object.
  ADManager::_instance.reset();
  EXPECT_EQ(ADManager::Instance(f.rt.world()), created);
  // This scene creates no ad manager, so one found after the load can only have survived from the
  // scene before.
  f.rt.scenes().addBuilder("Next", [](World& w) { w.create("Other"); });
  ASSERT_TRUE(f.rt.load("Next"));
  EXPECT_EQ(ADManager::Instance(f.rt.world()), created);
  EXPECT_NE(f.rt.world().findNamed("AdManager"), nullptr);
}

TEST(ADManagerBanners, OperationsDoNothingBeforeThePrimaryNetworkHasStarted) {
  Fixture f;
  // Has to come before the first frame, while the start-up outcome can still be chosen; the second
  // run below then leaves the network unstarted.
  f.rt.primaryAds().setInitOutcome(SimulatedPrimaryNetwork::InitOutcome::NeverCompletes);
  f.rt.runSeconds(1);
  ADManager& m = *ADManager::Instance(f.rt.world());
  // Show and hide for the smart banner and for both sizes in four corners, then the call that
  // hides them all: 19 names. A new banner operation needs its name added here to be covered.
  const char* operations[] = {"ShowSmartTopBanner",
                              "HideSmartTopBanner",
                              "ShowBannerBottomLeftSmall",
                              "HideBannerBottomLeftSmall",
                              "ShowBannerBottomRightSmall",
                              "HideBannerBottomRightSmall",
                              "ShowBannerTopLeftSmall",
                              "HideBannerTopLeftSmall",
                              "ShowBannerTopRightSmall",
                              "HideBannerTopRightSmall",
                              "ShowBannerBottomLeftLarge",
                              "HideBannerBottomLeftLarge",
                              "ShowBannerBottomRightLarge",
                              "HideBannerBottomRightLarge",
                              "ShowBannerTopLeftLarge",
                              "HideBannerTopLeftLarge",
                              "ShowBannerTopRightLarge",
                              "HideBannerTopRightLarge",
                              "HideAllBanner"};
  for (const char* op : operations) EXPECT_TRUE(f.rt.world().invoke(m, op)) << op;
  // Counts every kind of banner call, so creating a slot too early fails the test just as showing
  // one would.
  EXPECT_EQ(f.rt.primaryAds().countCalls("banner"), 0);
  EXPECT_TRUE(f.rt.primaryAds().banners().empty());
}

TEST(ADManagerBanners, ShowAndHideSwitchOnlyTheirOwnSlot) {
  Fixture f;
  f.rt.runSeconds(1);
  ADManager& m = *ADManager::Instance(f.rt.world());
  m.ShowSmartTopBanner();
  // Show and hide are both repeated to prove that a second call leaves the state as it was and
  // does not toggle it.
  m.ShowSmartTopBanner();
  m.ShowBannerBottomRightLarge();
  m.HideBannerBottomRightLarge();
  m.HideBannerBottomRightLarge();
  const auto banners = f.rt.primaryAds().banners();
  ASSERT_EQ(banners.size(), 9u);
  // Nine slots exist: the smart one and four corners in two sizes. Only the smart one sits at Top;
  // the large bottom right was shown and hidden again, and the others were never shown.
  for (const auto& b : banners) EXPECT_EQ(b.visible, b.position == AdPosition::Top) << adPositionName(b.position);
}

TEST(ADManagerBanners, HideAllBannerHidesEverySlotInItsOrder) {
  // Each slot gets an id of its own, so the journal tells which slot a call was for.
  Fixture f(true, [](ADManager& m) {
    m.bannerSmartID = "smart-top";
    m.bannerBottomLeftSmallAU = "bottom-left-small";
    m.bannerBottomRightSmallAU = "bottom-right-small";
    m.bannerTopLeftSmallAU = "top-left-small";
    m.bannerTopRightSmallAU = "top-right-small";
    m.bannerBottomLeftLargeAU = "bottom-left-large";
    m.bannerBottomRightLargeAU = "bottom-right-large";
    m.bannerTopLeftLargeAU = "top-left-large";
    m.bannerTopRightLargeAU = "top-right-large";
  });
  f.rt.runSeconds(1);
  // Drops the start-up calls, leaving only what HideAllBanner itself causes.
  f.rt.primaryAds().clearJournal();
  ADManager::Instance(f.rt.world())->HideAllBanner();
  // Checks order as well as content: the smart banner, then the large corners clockwise from top
  // left, then the small ones the same way. A missing or repeated hide fails too.
  EXPECT_THAT(bannerCalls(f.rt.primaryAds(), "hide"),
              ElementsAre("smart-top", "top-left-large", "top-right-large", "bottom-right-large", "bottom-left-large",
                          "top-left-small", "top-right-small", "bottom-right-small", "bottom-left-small"));
}

// Construction values are the network's published test ids; ids authored on
// the object replace them; the game's settings override both.
TEST(ADManagerIds, ComeFromTestIdsAuthoredFieldsAndGameSettings) {
  struct Case {
    const char* name;
    bool authored;
    bool configured;
    std::string banner, interstitial, rewarded, game;
  };
  const Case cases[] = {
      {"construction", false, false, std::string(PrimaryAdNetwork::kTestBannerId),
       std::string(PrimaryAdNetwork::kTestInterstitialId), std::string(PrimaryAdNetwork::kTestRewardedId), ""},
      {"authored", true, false, "a-banner", "a-interstitial", "a-rewarded", "a-game"},
      {"configured over authored", true, true, "c-banner", "c-interstitial", "c-rewarded", "c-game"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Runtime rt(test::gameOptions());
    // Settings go in before the scene is loaded, so they are in place when the manager first runs.
    if (c.configured) {
      rt.world().config().set("ads.primary.banner_id", "c-banner");
      rt.world().config().set("ads.primary.interstitial_id", "c-interstitial");
      rt.world().config().set("ads.primary.rewarded_id", "c-rewarded");
      rt.world().config().set("ads.secondary.game_id", "c-game");
    }
    test::loadBuilt(rt, "Ads", [&c](World& w) {
      w.create("AdManager").add<ADManager>([&c](ADManager& m) {
        if (!c.authored) return;
        // Two slots are enough to show that authored ids reach the network; the remaining banner
        // fields keep their construction values.
        m.bannerSmartID = m.bannerTopRightLargeAU = "a-banner";
        m.interstitialID = "a-interstitial";
        m.rewardedVideoID = "a-rewarded";
        m.gameID = "a-game";
      });
    });
    // The journals are read only after 3.1 s, by when the banners, the interstitial, the rewarded
    // ad and the second network must all have been requested.
    rt.runSeconds(3.1);
    const auto& j = rt.primaryAds().journal();
    // Compares whole lines, because "pos=Top" is also the beginning of "pos=TopLeft" and
    // "pos=TopRight".
    EXPECT_EQ(std::count(j.begin(), j.end(), "banner.create id=" + c.banner + " size=Banner pos=Top"), 1);
    EXPECT_EQ(rt.primaryAds().countCalls("banner.create id=" + c.banner + " size=MediumRectangle pos=TopRight"), 1);
    EXPECT_EQ(rt.primaryAds().countCalls("interstitial.create id=" + c.interstitial), 1);
    EXPECT_EQ(rt.primaryAds().countCalls("rewarded.create id=" + c.rewarded), 1);
    // The space after the id ends it, so a longer game id with the same beginning does not count.
    EXPECT_EQ(rt.secondaryAds().countCalls("secondary.initialise game=" + c.game + " "), 1);
  }
}

}  // namespace
}  // namespace hauler
