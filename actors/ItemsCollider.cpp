#include "actors/ItemsCollider.h"

#include "missions/GameManager.h"
#include "missions/OffroadGameManager.h"

namespace hauler {

// City ground fails the city run, offroad ground the offroad run; the run
// managers ignore every call after the first outcome.
void ItemsCollider::onCollisionBegin(SceneObject& other) {
  if (other.compareTag("Ground")) {
    if (GameManager* manager = require(GameManager::instance, "GameManager.instance")) manager->LevelFailed();
  } else if (other.compareTag("Ground1")) {
    if (OffroadGameManager* manager = require(OffroadGameManager::instance, "OffroadGameManager.instance"))
      manager->LevelFailed();
  }
}

}  // namespace hauler
