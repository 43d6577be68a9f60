#include "actors/AI.h"

namespace hauler {

void AI::onCollisionBegin(SceneObject& other) {
  if (!other.compareTag("Player")) return;
  if (PathMover* path = mover()) path->pause(0);
  startSequence(Hold());
}

void AI::onCollisionEnd(SceneObject& other) {
  if (!other.compareTag("Player")) return;
  startSequence(DriveOn());
}

PathMover* AI::mover() const {
  auto* path = object().get<PathMover>();
  if (!path) diagnostic("", "needs a PathMover on its object");
  return path;
}

// A wait with nothing after it: the vehicle stays stopped until the contact ends.
TimedSequence AI::Hold() { co_await waitSeconds(1); }

// Each ended contact resumes after its own wait, even if the truck touches again meanwhile.
TimedSequence AI::DriveOn() {
  co_await waitSeconds(2);
  if (PathMover* path = mover()) path->resume();
}

}  // namespace hauler
