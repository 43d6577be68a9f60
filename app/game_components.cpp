/*
 * Fills one registry by calling the registration function of each group in turn, the engine's
 * first and then the game's. A new group has to be called from here too, or its classes stay out
 * of the registry.
 */
#include "app/game_components.h"

#include "actors/actor_components.h"
#include "actors/hitch_components.h"
#include "ads/ad_components.h"
#include "bot/bot_components.h"
#include "menus/menu_components.h"
#include "missions/mission_components.h"
#include "missions/parking_components.h"
#include "platform/engine_components.h"
#include "services/service_components.h"

namespace hauler {

void registerAllComponents(ComponentRegistry& registry) {
  registerEngineComponents(registry);
  registerServiceComponents(registry);
  registerMissionComponents(registry);
  registerParkingComponents(registry);
  registerMenuComponents(registry);
  registerActorComponents(registry);
  registerHitchComponents(registry);
  registerAdComponents(registry);
  registerBotComponents(registry);
}

}  // namespace hauler
