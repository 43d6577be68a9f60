/*
 * Supplies TrailerHitch with the city run manager, the live CheckPointManager and the city column
 * of the cargo table; either pointer may be null.
 */
#include "actors/Trailler_Attach.h"

#include "actors/hitch_cargo.h"
#include "missions/CheckPointManager.h"
#include "missions/GameManager.h"

namespace hauler {

LevelRunManager* Trailler_Attach::runManager() const { return GameManager::instance.get(); }

TruckMission* Trailler_Attach::liveMission() const { return CheckPointManager::instan.get(); }

std::int32_t Trailler_Attach::cargoElement(std::int32_t level) const { return hitchCargoElement(true, level); }

}  // namespace hauler
