/*
 * Gives the truck mission its offroad behaviour, where striking an animal makes the truck
 * kinematic and starts the AnimalDeath sequence. Continuing straight instead shows one randomly
 * picked PesMode object for a second. Both paths look up the run manager when they need it rather
 * than keeping it.
 */
#include "missions/CheckPointManager1.h"

#include "missions/OffroadGameManager.h"
#include "platform/path_mover.h"

namespace hauler {

void CheckPointManager1::describe(TypeBuilder<CheckPointManager1>& t) { describeRecord(t); }

void CheckPointManager1::claimInstance() {
  if (!instan) instan = this;
}

LevelRunManager* CheckPointManager1::runManager() const { return OffroadGameManager::instance.get(); }

OffroadGameManager* CheckPointManager1::offroadManager() const {
  OffroadGameManager* r = OffroadGameManager::instance.get();
  if (!r) diagnostic("instance", "no run manager is live");
  return r;
}

void CheckPointManager1::struckAnimal(SceneObject& other) {
  if (LevelRunManager* r = requireRunManager()) setTruckKinematic(*r, true);
  // An object tagged "Death" skips the animation but still leads to AnimalDeath below.
  if (!other.compareTag("Death"))
    if (AnimParams* anim = figureAnimation(other)) anim->setBool("Die", true);
  if (other.compareTag("Pi1")) {
    if (PathMover* path = other.get<PathMover>())
      path->pause(0);
    else
      diagnostic("Pi1", "struck figure '" + other.name() + "' has no PathMover");
  }
  startSequence(AnimalDeath());
}

void CheckPointManager1::continuedStraight() { startSequence(PesMODE123()); }

TimedSequence CheckPointManager1::PesMODE123() {
  OffroadGameManager* r = offroadManager();
  if (!r) co_return;
  if (r->PesMode.empty()) {
    r->diagnostic("PesMode", "has no element to show");
    co_return;
  }
  // All are hidden first, so one still showing from an overlapping run does not stay beside the
  // new pick.
  for (std::size_t i = 0; i < r->PesMode.size(); ++i)
    if (SceneObject* o = r->elementRef(r->PesMode, static_cast<int>(i), "PesMode")) o->setActive(false);
  const int picked = random().range(0, static_cast<int>(r->PesMode.size()));
  if (SceneObject* o = r->elementRef(r->PesMode, picked, "PesMode")) o->setActive(true);
  co_await waitSeconds(1);
  // Looked up again because the manager may have gone during the wait, which would leave the
  // earlier pointer dangling.
  if ((r = offroadManager()))
    if (SceneObject* o = r->elementRef(r->PesMode, picked, "PesMode")) o->setActive(false);
  co_await nextFrame();
}

}  // namespace hauler
