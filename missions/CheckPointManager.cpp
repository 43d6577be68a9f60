/*
 * Gives the truck mission its city behaviour: which run manager it uses and what happens to a
 * struck object. One tagged "Death" is destroyed at once. Others lose their collider, are set to
 * die and vanish half a second later.
 */
#include "missions/CheckPointManager.h"

#include "missions/GameManager.h"
#include "platform/path_mover.h"
#include "platform/physics.h"

namespace hauler {

void CheckPointManager::describe(TypeBuilder<CheckPointManager>& t) { describeRecord(t); }

void CheckPointManager::claimInstance() {
  // Only an empty slot is taken, so a second component does not displace the first.
  if (!instan) instan = this;
}

LevelRunManager* CheckPointManager::runManager() const { return GameManager::instance.get(); }

void CheckPointManager::struckAnimal(SceneObject& other) {
  if (other.compareTag("Death")) {
    world().destroy(other);
    return;
  }
  const bool walker = other.compareTag("Pi1");
  Collider* volume = walker ? static_cast<Collider*>(other.get<CapsuleCollider>()) : other.get<BoxCollider>();
  if (volume)
    volume->setEnabled(false);
  else
    diagnostic("Die", "struck object '" + other.name() + "' has no " + (walker ? "capsule" : "box") + " collider");
  if (AnimParams* anim = figureAnimation(other)) anim->setBool("Die", true);
  if (walker) {
    if (PathMover* path = other.get<PathMover>())
      path->pause(0);
    else
      diagnostic("Pi1", "struck figure '" + other.name() + "' has no PathMover");
  }
  world().destroy(other, 0.5f);
}

}  // namespace hauler
