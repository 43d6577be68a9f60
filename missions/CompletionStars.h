#pragma once
// The completion panel's stars and best time: when the panel opens, shows
// the stars the run just earned and the level's best time, or that the run
// set a new one (LevelRecords keeps both; the run manager records the run
// before it opens the panel).

#include "platform/script_component.h"
#include "platform/ui.h"

namespace hauler {

class CompletionStars : public ScriptComponent {
 public:
  static void describe(TypeBuilder<CompletionStars>& t) {
    t.field("stars", &CompletionStars::stars).field("bestTime", &CompletionStars::bestTime);
  }

  void onEnabled() override;

  Ref<TextLabel> stars;
  Ref<TextLabel> bestTime;
};

}  // namespace hauler
