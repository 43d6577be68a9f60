/*
 * Supplies TrailerHitch with the offroad run manager, the live CheckPointManager1 and the offroad
 * column of the cargo table; either pointer may be null.
 */
#include "actors/TrailerAttach1.h"

#include "actors/hitch_cargo.h"
#include "missions/CheckPointManager1.h"
#include "missions/OffroadGameManager.h"

namespace hauler {

LevelRunManager* TrailerAttach1::runManager() const { return OffroadGameManager::instance.get(); }

TruckMission* TrailerAttach1::liveMission() const { return CheckPointManager1::instan.get(); }

std::int32_t TrailerAttach1::cargoElement(std::int32_t level) const { return hitchCargoElement(false, level); }

}  // namespace hauler
