/*
 * Runs two ad networks side by side and keeps ads ready for the rest of the game to show. One
 * instance wins in onCreated, takes its ids from the settings, and on its first frame starts the
 * primary network and schedules the secondary one. From then on the code is driven by callbacks: a
 * primary event leads to a handler, which replaces the shared ad pointer through a Request method,
 * while secondary results arrive through the listener overrides and are told apart by placement
 * id. Member-pointer tables drive the banner and id handling, so ids must be final before the
 * primary network reports that it has started.
 */
#include "services/ADManager.h"

#include <array>
#include <optional>
#include <string_view>

namespace hauler {

namespace {

using BannerSlot = std::shared_ptr<BannerView> ADManager::*;
using IdField = std::string ADManager::*;

// One row of the banner table. Slot and id are pointers to members, not values, so the table can
// be constexpr and the id is read from the manager only when RequestBanner runs, after the
// settings have been applied.
struct BannerSpec {
  BannerSlot slot;
  IdField adUnitId;
  AdSize size;
  AdPosition position;
};

// The nine banner views, in the order they are created.
constexpr std::array<BannerSpec, 9> kBanners{{
    {&ADManager::bannerSmartTop, &ADManager::bannerSmartID, AdSize::Banner, AdPosition::Top},
    {&ADManager::bannerBottomLeftSmall, &ADManager::bannerBottomLeftSmallAU, AdSize::Banner, AdPosition::BottomLeft},
    {&ADManager::bannerBottomRightSmall, &ADManager::bannerBottomRightSmallAU, AdSize::Banner, AdPosition::BottomRight},
    {&ADManager::bannerTopLeftSmall, &ADManager::bannerTopLeftSmallAU, AdSize::Banner, AdPosition::TopLeft},
    {&ADManager::bannerTopRightSmall, &ADManager::bannerTopRightSmallAU, AdSize::Banner, AdPosition::TopRight},
    {&ADManager::bannerBottomLeftLarge, &ADManager::bannerBottomLeftLargeAU, AdSize::MediumRectangle,
     AdPosition::BottomLeft},
    {&ADManager::bannerBottomRightLarge, &ADManager::bannerBottomRightLargeAU, AdSize::MediumRectangle,
     AdPosition::BottomRight},
    {&ADManager::bannerTopLeftLarge, &ADManager::bannerTopLeftLargeAU, AdSize::MediumRectangle, AdPosition::TopLeft},
    {&ADManager::bannerTopRightLarge, &ADManager::bannerTopRightLargeAU, AdSize::MediumRectangle, AdPosition::TopRight},
}};

// The order HideAllBanner hides them in.
constexpr std::array<BannerSlot, 9> kHideAllOrder{
    &ADManager::bannerSmartTop,         &ADManager::bannerTopLeftLarge,     &ADManager::bannerTopRightLarge,
    &ADManager::bannerBottomRightLarge, &ADManager::bannerBottomLeftLarge,  &ADManager::bannerTopLeftSmall,
    &ADManager::bannerTopRightSmall,    &ADManager::bannerBottomRightSmall, &ADManager::bannerBottomLeftSmall,
};

// Game settings that override the ids authored on the manager's object.
struct ConfiguredId {
  // Several rows may carry the same key; each row does its own lookup, so one setting can fill
  // many fields.
  std::string_view key;
  IdField field;
};

// The nine banner fields share one key, so a single configured banner id replaces all nine
// authored ones. The array size must match the number of rows: with fewer rows than 15 the rest
// would hold null member pointers, which applyConfiguredIds would then dereference.
constexpr std::array<ConfiguredId, 15> kConfiguredIds{{
    {"ads.primary.banner_id", &ADManager::bannerSmartID},
    {"ads.primary.banner_id", &ADManager::bannerBottomLeftSmallAU},
    {"ads.primary.banner_id", &ADManager::bannerBottomRightSmallAU},
    {"ads.primary.banner_id", &ADManager::bannerTopLeftSmallAU},
    {"ads.primary.banner_id", &ADManager::bannerTopRightSmallAU},
    {"ads.primary.banner_id", &ADManager::bannerBottomRightLargeAU},
    {"ads.primary.banner_id", &ADManager::bannerBottomLeftLargeAU},
    {"ads.primary.banner_id", &ADManager::bannerTopLeftLargeAU},
    {"ads.primary.banner_id", &ADManager::bannerTopRightLargeAU},
    {"ads.primary.interstitial_id", &ADManager::interstitialID},
    {"ads.primary.rewarded_id", &ADManager::rewardedVideoID},
    {"ads.secondary.game_id", &ADManager::gameID},
    {"ads.secondary.banner_placement", &ADManager::bannerPlacement},
    {"ads.secondary.interstitial_placement", &ADManager::interstitialPlacement},
    {"ads.secondary.rewarded_placement", &ADManager::rewardedVideoPlacement},
}};

// Builds a request with nothing set on it; every primary load in this file uses one.
AdRequest emptyRequest() { return AdRequest::Builder{}.build(); }

}  // namespace

// Registers fields and methods under string names. "InIt", "LoadAds" and "LoadBanner" are also the
// strings handed to callLater below, so a rename has to be made in both places.
void ADManager::describe(TypeBuilder<ADManager>& t) {
  t.field("gameID", &ADManager::gameID)
      .field("bannerPlacement", &ADManager::bannerPlacement)
      .field("interstitialPlacement", &ADManager::interstitialPlacement)
      .field("rewardedVideoPlacement", &ADManager::rewardedVideoPlacement)
      .field("bannerSmartID", &ADManager::bannerSmartID)
      .field("bannerBottomLeftSmallAU", &ADManager::bannerBottomLeftSmallAU)
      .field("bannerBottomRightSmallAU", &ADManager::bannerBottomRightSmallAU)
      .field("bannerTopLeftSmallAU", &ADManager::bannerTopLeftSmallAU)
      .field("bannerTopRightSmallAU", &ADManager::bannerTopRightSmallAU)
      .field("bannerBottomRightLargeAU", &ADManager::bannerBottomRightLargeAU)
      .field("bannerBottomLeftLargeAU", &ADManager::bannerBottomLeftLargeAU)
      .field("bannerTopLeftLargeAU", &ADManager::bannerTopLeftLargeAU)
      .field("bannerTopRightLargeAU", &ADManager::bannerTopRightLargeAU)
      .field("interstitialID", &ADManager::interstitialID)
      .field("rewardedVideoID", &ADManager::rewardedVideoID)
      .field("TestADS", &ADManager::TestADS)
      .method("ShowSmartTopBanner", &ADManager::ShowSmartTopBanner)
      .method("HideSmartTopBanner", &ADManager::HideSmartTopBanner)
      .method("ShowBannerBottomLeftSmall", &ADManager::ShowBannerBottomLeftSmall)
      .method("HideBannerBottomLeftSmall", &ADManager::HideBannerBottomLeftSmall)
      .method("ShowBannerBottomRightSmall", &ADManager::ShowBannerBottomRightSmall)
      .method("HideBannerBottomRightSmall", &ADManager::HideBannerBottomRightSmall)
      .method("ShowBannerTopLeftSmall", &ADManager::ShowBannerTopLeftSmall)
      .method("HideBannerTopLeftSmall", &ADManager::HideBannerTopLeftSmall)
      .method("ShowBannerTopRightSmall", &ADManager::ShowBannerTopRightSmall)
      .method("HideBannerTopRightSmall", &ADManager::HideBannerTopRightSmall)
      .method("ShowBannerBottomLeftLarge", &ADManager::ShowBannerBottomLeftLarge)
      .method("HideBannerBottomLeftLarge", &ADManager::HideBannerBottomLeftLarge)
      .method("ShowBannerBottomRightLarge", &ADManager::ShowBannerBottomRightLarge)
      .method("HideBannerBottomRightLarge", &ADManager::HideBannerBottomRightLarge)
      .method("ShowBannerTopLeftLarge", &ADManager::ShowBannerTopLeftLarge)
      .method("HideBannerTopLeftLarge", &ADManager::HideBannerTopLeftLarge)
      .method("ShowBannerTopRightLarge", &ADManager::ShowBannerTopRightLarge)
      .method("HideBannerTopRightLarge", &ADManager::HideBannerTopRightLarge)
      .method("HideAllBanner", &ADManager::HideAllBanner)
      .method("ShowPrimaryInterstitial", &ADManager::ShowPrimaryInterstitial)
      .method("ShowSecondaryInterstitial", &ADManager::ShowSecondaryInterstitial)
      .method("ShowPrimaryRewardedVideo", &ADManager::ShowPrimaryRewardedVideo)
      .method("ShowSecondaryRewardedVideo", &ADManager::ShowSecondaryRewardedVideo)
      .method("ShowBannerAd", &ADManager::ShowBannerAd)
      .method("Reward", &ADManager::Reward)
      .method("InIt", &ADManager::InIt)
      .method("LoadAds", &ADManager::LoadAds)
      .method("LoadBanner", &ADManager::LoadBanner);
}

// ---- The one manager ----

ADManager* ADManager::Instance(World& world) {
  // This may run before the manager's own onCreated. The object is then marked to survive scene
  // loads here, and onCreated, finding itself already in the slot, goes straight on to the ids.
  if (!_instance) {
    _instance = world.findFirst<ADManager>();
    if (_instance) _instance->object().keepAcrossLoads();
  }
  // Null when the search found nothing; the slot stays empty, so the next call searches again.
  return _instance.get();
}

// Three cases: an empty slot is claimed, a slot already holding this manager is left alone, and a
// slot holding another manager makes this one the duplicate that goes.
void ADManager::onCreated() {
  if (!_instance) {
    _instance = this;
    object().keepAcrossLoads();
  } else if (_instance.get() != this) {
    // Destroys the whole object, not just this component. The return keeps a duplicate from
    // reading the settings, but its first frame still comes, which is why onFirstFrame checks the
    // slot again.
    world().destroy(object());
    return;
  }
  applyConfiguredIds();
}

// Overwrites a field only when its key has a value. With only "ads.primary.rewarded_id" set,
// rewardedVideoID changes and the other fourteen fields keep what they held. This has to run
// before any ad is created, because an ad takes its id at creation.
void ADManager::applyConfiguredIds() {
  for (const ConfiguredId& id : kConfiguredIds)
    if (std::optional<std::string> value = world().config().text(id.key)) this->*id.field = std::move(*value);
}

void ADManager::onFirstFrame() {
  // A second manager is destroyed only at the end of the frame it was made
  // in, after its first frame: it must not start the networks again.
  if (_instance.get() != this) return;
  // The pause and child-directed settings are made before initialise, so they are in place before
  // the completion callback can request the first ad.
  PrimaryAdNetwork& primary = world().primaryAds();
  primary.setPauseAppOnBackground(true);
  primary.setRequestConfiguration(RequestConfiguration{.childDirected = true});
  // The lambda holds a raw this; the guard passed beside it ties the callback to the manager's
  // lifetime.
  primary.initialise([this](const PrimaryInitStatus& status) { HandleInitCompleteAction(status); }, callbacks_.guard());
  // The delay counts from this first frame, not from the primary network's completion, so the
  // secondary network is started even if the primary one never answers.
  callLater("InIt", 3);
}

// ---- Primary network ----

// The status is not looked at: the ads are requested whatever it says. The
// requests go through the main-thread executor because a real network may
// complete its start-up on another thread.
void ADManager::HandleInitCompleteAction(const PrimaryInitStatus& /*status*/) {
  // The guard is passed a second time because the manager may be gone by the time the queued work
  // runs on the main thread.
  world().primaryAds().runOnMainThread(
      [this] {
        RequestBanner();
        RequestInterstitial();
        RequestRewardBasedVideo();
      },
      callbacks_.guard());
}

// Every banner starts hidden and loads in the background until a screen
// shows it. The views have no handlers: a failed banner load is not answered.
void ADManager::RequestBanner() {
  // A show call made before this loop is not remembered: the slot was empty then, and the view
  // created here ends up hidden. A screen that asked too early has to ask again.
  for (const BannerSpec& banner : kBanners) {
    // Must be a reference, so that the assignment below fills the manager's own slot and not a
    // local copy.
    std::shared_ptr<BannerView>& view = this->*banner.slot;
    view = world().primaryAds().createBannerView(this->*banner.adUnitId, banner.size, banner.position);
    view->load(emptyRequest());
    view->hide();
  }
}

// The previous interstitial is dropped, not destroyed: its subscriptions stay
// and its later events still reach this manager.
void ADManager::RequestInterstitial() {
  interstitial = world().primaryAds().createInterstitial(interstitialID);
  const CallbackGuard guard = callbacks_.guard();
  // All handlers are attached before load is called, so no outcome of the load can arrive unheard.
  // Keep load as the last step.
  interstitial->onLoaded().subscribe([this] { HandleInterstitialOnAdLoaded(); }, guard);
  interstitial->onFailedToLoad().subscribe([this](const AdError& e) { HandleInterstitialOnAdFailedToLoad(e); }, guard);
  interstitial->onOpening().subscribe([this] { HandleInterstitialOnAdOpened(); }, guard);
  interstitial->onClosed().subscribe([this] { HandleInterstitialOnAdClosed(); }, guard);
  interstitial->load(emptyRequest());
}

// Works as RequestInterstitial does, with two further events: a failed show and an earned reward.
// The pointer is replaced at once, so isLoaded on rewardedAd speaks for the new ad from here on.
void ADManager::RequestRewardBasedVideo() {
  rewardedAd = world().primaryAds().createRewardedAd(rewardedVideoID);
  const CallbackGuard guard = callbacks_.guard();
  rewardedAd->onLoaded().subscribe([this] { HandleRewardedAdLoaded(); }, guard);
  rewardedAd->onFailedToLoad().subscribe([this](const AdError& e) { HandleRewardedAdFailedToLoad(e); }, guard);
  rewardedAd->onOpening().subscribe([this] { HandleRewardedAdOpening(); }, guard);
  rewardedAd->onFailedToShow().subscribe([this](const AdError& e) { HandleRewardedAdFailedToShow(e); }, guard);
  rewardedAd->onUserEarnedReward().subscribe([this](const AdReward& r) { HandleUserEarnedReward(r); }, guard);
  rewardedAd->onClosed().subscribe([this] { HandleRewardedAdClosed(); }, guard);
  rewardedAd->load(emptyRequest());
}

void ADManager::HandleInterstitialOnAdLoaded() { log().log("HandleAdLoaded event received"); }

// Re-requested at once and without limit. The network answers a load at the
// earliest in a later frame, so this never re-enters the failed load; an
// offline device makes one request per load latency.
void ADManager::HandleInterstitialOnAdFailedToLoad(const AdError& error) {
  RequestInterstitial();
  log().log("HandleFailedToReceiveAd event received with message: " + error.text());
}

void ADManager::HandleInterstitialOnAdOpened() { log().log("HandleAdOpened event received"); }

// Together with the failure handler this keeps the cycle going: an ad ends or fails, and the next
// one starts loading without any caller asking.
void ADManager::HandleInterstitialOnAdClosed() {
  RequestInterstitial();
  log().log("HandleAdClosed event received");
}

void ADManager::HandleRewardedAdLoaded() { log().log("HandleRewardedAdLoaded event received"); }

// Retries at once, like the interstitial's failure handler, and with no limit on the number of
// attempts.
void ADManager::HandleRewardedAdFailedToLoad(const AdError& error) {
  RequestRewardBasedVideo();
  log().log("HandleRewardedAdFailedToLoad event received with message: " + error.text());
}

void ADManager::HandleRewardedAdOpening() { log().log("HandleRewardedAdOpening event received"); }

void ADManager::HandleRewardedAdFailedToShow(const AdError& error) {
  log().log("HandleRewardedAdFailedToShow event received with message: " + error.text());
}

// A watched rewarded ad grants nothing in this game.
void ADManager::HandleUserEarnedReward(const AdReward& /*reward*/) {}

// This is where the replacement for a shown rewarded ad is requested; ShowPrimaryRewardedVideo
// returns without requesting one after a successful show.
void ADManager::HandleRewardedAdClosed() {
  RequestRewardBasedVideo();
  log().log("HandleRewardedAdClosed event received");
}

// ---- Secondary network ----

void ADManager::InIt() { world().secondaryAds().initialise(gameID, TestADS, this); }

// The second delay starts when the network reports ready. If start-up takes 1 second, InIt runs 3
// seconds after the first frame, this callback at 4, and LoadAds at 7.
void ADManager::onInitialisationComplete() { callLater("LoadAds", 3); }

// Not retried: the secondary network stays off for this run of the game.
void ADManager::onInitialisationFailed(SecondaryInitError /*error*/, const std::string& /*message*/) {}

// The banner has its own registered method because its retry repeats that step alone.
void ADManager::LoadAds() {
  LoadBanner();
  LoadInterstitial();
  LoadRewarded();
}

void ADManager::LoadBanner() {
  // Built afresh on every call, since the options are moved into loadBanner and a retry needs a
  // new set. The guard covers the lambdas' raw this.
  SecondaryBannerLoadOptions options{
      .onLoaded = [this] { OnBannerLoaded(); },
      .onError = [this](const std::string& message) { OnBannerError(message); },
      .guard = callbacks_.guard(),
  };
  // The position is set before the load, on every attempt, and is the same top position that
  // bannerSmartTop uses.
  world().secondaryAds().setBannerPosition(AdPosition::Top);
  world().secondaryAds().loadBanner(bannerPlacement, std::move(options));
}

// The secondary banner is loaded but never shown by the game.
void ADManager::OnBannerLoaded() {}

// Retried every 3 seconds for as long as it fails.
void ADManager::OnBannerError(const std::string& message) {
  log().log("Banner Error: " + message);
  // Schedules LoadBanner and not LoadAds, so a failing banner does not reload the interstitial and
  // rewarded placements.
  callLater("LoadBanner", 3);
}

// Uses the same placement as LoadBanner. The three callbacks lead to empty handlers, so a click,
// hide or show changes no state here.
void ADManager::ShowBannerAd() {
  SecondaryBannerShowOptions options{
      .onClicked = [this] { OnBannerClicked(); },
      .onHidden = [this] { OnBannerHidden(); },
      .onShown = [this] { OnBannerShown(); },
      .guard = callbacks_.guard(),
  };
  world().secondaryAds().showBanner(bannerPlacement, std::move(options));
}

void ADManager::OnBannerClicked() {}
void ADManager::OnBannerHidden() {}
void ADManager::OnBannerShown() {}

// Passing this as the listener sends the result to onAdLoaded or onAdFailedToLoad. A load given
// nullptr reports to neither.
void ADManager::LoadInterstitial() { world().secondaryAds().load(interstitialPlacement, this); }

void ADManager::LoadRewarded() { world().secondaryAds().load(rewardedVideoPlacement, this); }

void ADManager::onAdLoaded(const std::string& placementId) {
  // Only the rewarded placement is tracked, because isRewardedVideoAvailable has to answer for it.
  // An interstitial load leaves no trace here.
  if (placementId == rewardedVideoPlacement) isRewardedLoaded = true;
}

// One reload at once, unheard, so a placement that keeps failing does not
// loop.
void ADManager::onAdFailedToLoad(const std::string& placementId, SecondaryLoadError /*error*/,
                                 const std::string& /*message*/) {
  // The flag is cleared before the reload. That reload has no listener, so the flag can turn true
  // again only through a later load that passes this.
  if (placementId == rewardedVideoPlacement) isRewardedLoaded = false;
  world().secondaryAds().load(placementId, nullptr);
}

void ADManager::onShowFailed(const std::string& placementId, SecondaryShowError /*error*/,
                             const std::string& /*message*/) {
  // Reloads whichever placement failed to show, this time with the manager listening, so a
  // rewarded load that succeeds sets isRewardedLoaded.
  world().secondaryAds().load(placementId, this);
}

void ADManager::onShowStarted(const std::string& /*placementId*/) {}
void ADManager::onShowClicked(const std::string& /*placementId*/) {}

// Every ending reaches the unheard load on the last line. A rewarded ad that was not completed
// first goes through LoadRewarded, whose result is heard; an interstitial skips that block however
// it ended.
void ADManager::onShowComplete(const std::string& placementId, ShowCompletion completion) {
  log().trace(placementId + "-----------------------------");
  if (completion != ShowCompletion::Completed && placementId == rewardedVideoPlacement) {
    LoadRewarded();
    if (completion == ShowCompletion::Error) log().warn("The ad did not finish due to an error.");
  }
  world().secondaryAds().load(placementId, nullptr);
}

// ---- Full-screen show paths ----

void ADManager::ShowPrimaryInterstitial() {
  // Leaves before the fallback too, so the secondary interstitial is not tried through this method
  // until the primary network has started.
  if (!interstitial) return;
  if (interstitial->isLoaded())
    interstitial->show();
  else
    ShowSecondaryInterstitial();
  // Runs in both branches: the slot already points to the next ad while the shown one is on
  // screen, and in the fallback case the ad that was not loaded is replaced as well.
  RequestInterstitial();
}

// Does not check whether the placement is loaded. A failed show comes back through onShowFailed,
// which loads the placement again.
void ADManager::ShowSecondaryInterstitial() { world().secondaryAds().show(interstitialPlacement, this); }

void ADManager::ShowPrimaryRewardedVideo() {
  if (!rewardedAd) return;
  // The early return leaves rewardedAd pointing to the ad on screen until its closed event
  // replaces it.
  if (rewardedAd->isLoaded()) {
    rewardedAd->show();
    return;
  }
  ShowSecondaryRewardedVideo();
  RequestRewardBasedVideo();
}

// Passes this as the show listener, so the outcome arrives in onShowComplete or onShowFailed.
void ADManager::ShowSecondaryRewardedVideo() { world().secondaryAds().show(rewardedVideoPlacement, this); }

// The null check mirrors ShowPrimaryRewardedVideo, which does nothing without a primary ad. With
// rewardedAd null and the secondary flag true the answer is false; with rewardedAd present but
// still loading and the flag true it is true.
bool ADManager::isRewardedVideoAvailable() const {
  if (!rewardedAd) return false;
  return rewardedAd->isLoaded() || isRewardedLoaded;
}

// ---- Banner slots ----

void ADManager::show(const std::shared_ptr<BannerView>& view) {
  // An empty slot is skipped, which lets screens call the banner methods at any time, including
  // before RequestBanner has run.
  if (view) view->show();
}

void ADManager::hide(const std::shared_ptr<BannerView>& view) {
  if (view) view->hide();
}

// Each method touches its own slot only. The small and large banners of a corner share a position,
// so a caller switching from ShowBannerBottomLeftSmall to the large one has to hide the small one
// itself.
void ADManager::ShowSmartTopBanner() { show(bannerSmartTop); }
void ADManager::HideSmartTopBanner() { hide(bannerSmartTop); }
void ADManager::ShowBannerBottomLeftSmall() { show(bannerBottomLeftSmall); }
void ADManager::HideBannerBottomLeftSmall() { hide(bannerBottomLeftSmall); }
void ADManager::ShowBannerBottomRightSmall() { show(bannerBottomRightSmall); }
void ADManager::HideBannerBottomRightSmall() { hide(bannerBottomRightSmall); }
void ADManager::ShowBannerTopLeftSmall() { show(bannerTopLeftSmall); }
void ADManager::HideBannerTopLeftSmall() { hide(bannerTopLeftSmall); }
void ADManager::ShowBannerTopRightSmall() { show(bannerTopRightSmall); }
void ADManager::HideBannerTopRightSmall() { hide(bannerTopRightSmall); }
void ADManager::ShowBannerBottomLeftLarge() { show(bannerBottomLeftLarge); }
void ADManager::HideBannerBottomLeftLarge() { hide(bannerBottomLeftLarge); }
void ADManager::ShowBannerBottomRightLarge() { show(bannerBottomRightLarge); }
void ADManager::HideBannerBottomRightLarge() { hide(bannerBottomRightLarge); }
void ADManager::ShowBannerTopLeftLarge() { show(bannerTopLeftLarge); }
void ADManager::HideBannerTopLeftLarge() { hide(bannerTopLeftLarge); }
void ADManager::ShowBannerTopRightLarge() { show(bannerTopRightLarge); }
void ADManager::HideBannerTopRightLarge() { hide(bannerTopRightLarge); }

// Walks its own table, not kBanners: a banner added there must be added to kHideAllOrder as well,
// or it stays on screen after this call. The secondary network's banner is not touched.
void ADManager::HideAllBanner() {
  for (BannerSlot slot : kHideAllOrder) hide(this->*slot);
}

}  // namespace hauler
