/*
 * Binds the advertising classes to the names that scenes use for them. The strings are independent
 * of the C++ class names: a class can be renamed freely, but a changed string no longer matches
 * scenes that hold the old one.
 */
#include "ads/ad_components.h"

#include "ads/BannerAds.h"
#include "ads/EndingMenuAds.h"
#include "ads/GamePlayAds.h"
#include "ads/HideButtons.h"
#include "ads/LEVELcOMPO.h"
#include "ads/LevelCompleteAds.h"
#include "ads/LevelFailADs.h"
#include "ads/LoadingAds.h"
#include "ads/MainmenuAds.h"
#include "ads/PauseAds.h"
#include "services/ADManager.h"

namespace hauler {

void registerAdComponents(ComponentRegistry& registry) {
  registry.add<ADManager>("ADManager");
  registry.add<GamePlayAds>("GamePlayAds");
  // Needs its own entry although it adds nothing to GamePlayAds.
  registry.add<LEVELcOMPO>("LEVELcOMPO");
  registry.add<PauseAds>("PauseAds");
  registry.add<EndingMenuAds>("EndingMenuAds");
  registry.add<LoadingAds>("LoadingAds");
  registry.add<BannerAds>("BannerAds");
  registry.add<LevelCompleteAds>("LevelCompleteAds");
  registry.add<LevelFailADs>("LevelFailADs");
  registry.add<MainmenuAds>("MainmenuAds");
  registry.add<HideButtons>("HideButtons");
}

}  // namespace hauler
