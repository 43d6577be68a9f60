/*
 * Pairs each actor class with the text name that scene files use for it and hands the pairs to the
 * caller's registry.
 */
#include "actors/actor_components.h"

#include "actors/AI.h"
#include "actors/AttachMirror.h"
#include "actors/CarAi.h"
#include "actors/CoinsCollecter.h"
#include "actors/Collide_Wit_Ai.h"
#include "actors/DriveHud.h"
#include "actors/DriverWalk.h"
#include "actors/ItemsCollider.h"
#include "actors/PlayerController.h"
#include "actors/TruckController.h"
#include "actors/man.h"
#include "platform/component.h"

namespace hauler {

void registerActorComponents(ComponentRegistry& registry) {
  // The strings are shared with the scene files: a class may be renamed in C++, but its string
  // must stay as the scenes write it.
  registry.add<TruckController>("TruckController");
  registry.add<DriveHud>("DriveHud");
  registry.add<AI>("AI");
  registry.add<CarAi>("CarAi");
  registry.add<man>("man");
  registry.add<AttachMirror>("AttachMirror");
  registry.add<Collide_Wit_Ai>("Collide_Wit_Ai");
  registry.add<PlayerController>("PlayerController");
  registry.add<DriverWalk>("DriverWalk");
  registry.add<CoinsCollecter>("CoinsCollecter");
  registry.add<ItemsCollider>("ItemsCollider");
}

}  // namespace hauler
