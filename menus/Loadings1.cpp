/*
 * Each enabling sets the time scale before starting the timed scene change.
 */
#include "menus/Loadings1.h"

namespace hauler {

void Loadings1::onEnabled() {
  clock().setTimeScale(1);
  startSequence(Waitting());
}

TimedSequence Loadings1::Waitting() {
  co_await waitSeconds(3);
  world().loadScene(1);
}

}  // namespace hauler
