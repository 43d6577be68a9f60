/*
 * Seeds a counter from the stored "dollars" on the first frame, adds one for each "dollar" trigger
 * entered and rewrites the label every frame.
 */
#include "actors/CoinsCollecter.h"

#include <string>

namespace hauler {

void CoinsCollecter::describe(TypeBuilder<CoinsCollecter>& t) {
  t.field("coins", &CoinsCollecter::coins)
      .field("counter", &CoinsCollecter::counter)
      .field("clip", &CoinsCollecter::clip);
}

void CoinsCollecter::onFirstFrame() {
  counter = settings().get("dollars");
  Instance = this;
  // Reported once here; the label is then simply not written.
  require(coins, "coins");
}

void CoinsCollecter::onFrame() {
  if (TextLabel* label = coins.get()) label->text = std::to_string(counter);
}

void CoinsCollecter::onTriggerBegin(SceneObject& other) {
  if (!other.compareTag("dollar")) return;
  // The coin is switched off, not destroyed, and it still counts when no clip is assigned.
  other.setActive(false);
  if (SoundPlayer* sound = require(clip, "clip")) sound->play();
  ++counter;
}

}  // namespace hauler
