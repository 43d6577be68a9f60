/*
 * Supplies the city's side of a level run. LevelRunManager drives the run and calls these
 * overrides for the live slot, the truck's CheckPointManager, the refuelling props and the
 * traffic. The slot here and CheckPointManager::instan are class-wide, so other components find
 * the current run without holding a reference to it.
 */
#include "missions/GameManager.h"

#include "missions/CheckPointManager.h"
#include "missions/TruckMov.h"
#include "platform/path_mover.h"

namespace hauler {

void GameManager::describe(TypeBuilder<GameManager>& t) {
  describeHead(t);
  t.field("Level56items", &GameManager::Level56items)
      .field("Traffic", &GameManager::Traffic)
      .field("Barrier", &GameManager::Barrier);
  describeTail(t);
}

void GameManager::claimInstance() {
  // A slot that is already set keeps its holder.
  if (!instance) instance = this;
}

TruckMission* GameManager::missionOn(const SceneObject& truck) const { return truck.get<CheckPointManager>(); }

TruckMission* GameManager::liveMission() const { return CheckPointManager::instan.get(); }

LevelRunManager::RefuelScene GameManager::refuelScene(std::int32_t level) {
  struct Row {
    std::int32_t level;
    std::vector<Ref<SceneObject>> GameManager::*props;
    const char* field;
    void (TruckMov::*drive)();
  };
  // The refuelling levels: their props and the truck's scripted drive.
  static constexpr Row kRefuelScenes[] = {
      {43, &GameManager::Level44items, "Level44items", &TruckMov::MovMove},
      {47, &GameManager::Level48items, "Level48items", &TruckMov::MovMove1},
      {53, &GameManager::Level54items, "Level54items", &TruckMov::MovMove2},
      {55, &GameManager::Level56items, "Level56items", &TruckMov::MovMove3},
  };
  // Level 47 picks the second row and gives Level48items with MovMove1. Level 44 matches no row
  // and gets null props and a null drive, so a caller must test for those.
  for (const Row& row : kRefuelScenes)
    if (row.level == level) return {&(this->*row.props), row.field, row.drive};
  return {};
}

void GameManager::pauseTraffic() {
  // An empty element is skipped, so the rest of the traffic is still paused.
  for (std::size_t i = 0; i < Traffic.size(); ++i) {
    SceneObject* car = elementRef(Traffic, static_cast<int>(i), "Traffic");
    if (!car) continue;
    if (PathMover* mover = car->get<PathMover>())
      mover->pause(0);
    else
      diagnostic("Traffic", "element " + std::to_string(i) + " ('" + car->name() + "') has no PathMover");
  }
}

}  // namespace hauler
