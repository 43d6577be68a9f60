/*
 * Ties each component class to the name that scene files use for it, by filling the registry it is
 * handed. The class is a template argument and the name a separate string, so the compiler does
 * not check that the two agree. Nothing is created here and no state is kept.
 */
#include "menus/menu_components.h"

#include "menus/DollarsControllers.h"
#include "menus/GameOptions.h"
#include "menus/KeyOptions.h"
#include "menus/LL.h"
#include "menus/LevelLock.h"
#include "menus/LevelLockImages.h"
#include "menus/LevelLockOffroadScript.h"
#include "menus/LevelLockParkingScript.h"
#include "menus/LevelSelectionSmallTruck.h"
#include "menus/LevelSeletion.h"
#include "menus/LevelStars.h"
#include "menus/LoadScript.h"
#include "menus/Loading1.h"
#include "menus/Loading2.h"
#include "menus/Loadings1.h"
#include "menus/MainMenu.h"
#include "menus/MenuHud.h"
#include "menus/OffroadLevelLock.h"
#include "menus/ParkingLevelLock.h"
#include "menus/StarsTotal.h"
#include "platform/component.h"

namespace hauler {

// The strings have to match the scene files, so they must stay as they are when a class is
// renamed, odd spellings such as "LevelSeletion" included. A new component needs its header above
// as well as a line here.
void registerMenuComponents(ComponentRegistry& registry) {
  registry.add<MainMenu>("MainMenu");
  registry.add<MenuHud>("MenuHud");
  registry.add<LevelLock>("LevelLock");
  registry.add<OffroadLevelLock>("OffroadLevelLock");
  registry.add<ParkingLevelLock>("ParkingLevelLock");
  registry.add<LevelLockImages>("LevelLockImages");
  registry.add<LevelLockOffroadScript>("LevelLockOffroadScript");
  registry.add<LevelLockParkingScript>("LevelLockParkingScript");
  registry.add<LevelSeletion>("LevelSeletion");
  registry.add<LevelSelectionSmallTruck>("LevelSelectionSmallTruck");
  registry.add<DollarsControllers>("DollarsControllers");
  registry.add<LL>("LL");
  registry.add<Loadings1>("Loadings1");
  registry.add<LoadScript>("LoadScript");
  registry.add<Loading1>("Loading1");
  registry.add<Loading2>("Loading2");
  // The game's own records, beside the menus above.
  registry.add<LevelStars>("LevelStars");
  registry.add<StarsTotal>("StarsTotal");
  registry.add<GameOptions>("GameOptions");
  registry.add<KeyOptions>("KeyOptions");
}

}  // namespace hauler
