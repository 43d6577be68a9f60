/*
 * Supplies the offroad side of a level run to LevelRunManager, which calls these overrides while
 * it builds, starts and times the level. Trucks are matched by their CheckPointManager1 component
 * here. pauseTraffic is not overridden, so it does nothing offroad.
 */
#include "missions/OffroadGameManager.h"

#include "missions/CheckPointManager1.h"
#include "missions/TruckMov.h"

namespace hauler {

void OffroadGameManager::describe(TypeBuilder<OffroadGameManager>& t) {
  describeHead(t);
  t.field("Level58items", &OffroadGameManager::Level58items).field("PesMode", &OffroadGameManager::PesMode);
  describeTail(t);
}

void OffroadGameManager::claimInstance() {
  // A slot that is already set keeps its holder.
  if (!instance) instance = this;
}

TruckMission* OffroadGameManager::missionOn(const SceneObject& truck) const { return truck.get<CheckPointManager1>(); }

TruckMission* OffroadGameManager::liveMission() const { return CheckPointManager1::instan.get(); }

LevelRunManager::RefuelScene OffroadGameManager::refuelScene(std::int32_t level) {
  struct Row {
    std::int32_t level;
    std::vector<Ref<SceneObject>> OffroadGameManager::*props;
    const char* field;
    void (TruckMov::*drive)();
  };
  // The refuelling levels: their props and the truck's scripted drive.
  static constexpr Row kRefuelScenes[] = {
      {43, &OffroadGameManager::Level44items, "Level44items", &TruckMov::MovMove},
      {47, &OffroadGameManager::Level48items, "Level48items", &TruckMov::MovMove1},
      {53, &OffroadGameManager::Level54items, "Level54items", &TruckMov::MovMove2},
      {57, &OffroadGameManager::Level58items, "Level58items", &TruckMov::MovMove3},
  };
  // Level 57 gives Level58items with MovMove3. Level 55 matches no row here and gets null props
  // and a null drive.
  for (const Row& row : kRefuelScenes)
    if (row.level == level) return {&(this->*row.props), row.field, row.drive};
  return {};
}

}  // namespace hauler
