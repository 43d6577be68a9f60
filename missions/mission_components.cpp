/*
 * Binds component classes to the names that scenes use for them, covering the run managers, the
 * truck's contact handlers, the route, the movers and the completion panel.
 */
#include "missions/mission_components.h"

#include "missions/CheckPointManager.h"
#include "missions/CheckPointManager1.h"
#include "missions/CompletionStars.h"
#include "missions/GameManager.h"
#include "missions/MOVMent.h"
#include "missions/MyPathManager.h"
#include "missions/OffroadGameManager.h"
#include "missions/ReplaySaver.h"
#include "missions/TruckMov.h"

namespace hauler {

void registerMissionComponents(ComponentRegistry& registry) {
  // Scene files refer to these strings, so renaming a class must leave its string as it is.
  registry.add<GameManager>("GameManager");
  registry.add<CompletionStars>("CompletionStars");
  registry.add<ReplaySaver>("ReplaySaver");
  registry.add<OffroadGameManager>("OffroadGameManager");
  registry.add<CheckPointManager>("CheckPointManager");
  registry.add<CheckPointManager1>("CheckPointManager1");
  registry.add<MyPathManager>("MyPathManager");
  registry.add<TruckMov>("TruckMov");
  registry.add<MOVMent>("MOVMent");
}

}  // namespace hauler
