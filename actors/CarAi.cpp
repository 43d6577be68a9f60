#include "actors/CarAi.h"

#include "missions/GameManager.h"

namespace hauler {

void CarAi::onCollisionBegin(SceneObject& other) {
  if (!other.compareTag("Player")) return;
  startSequence(FailSoon());
}

// The run manager is read when the second is up; it ignores the call once
// the level has completed or failed.
TimedSequence CarAi::FailSoon() {
  co_await waitSeconds(1);
  if (GameManager* manager = require(GameManager::instance, "GameManager.instance")) manager->LevelFailed();
}

}  // namespace hauler
