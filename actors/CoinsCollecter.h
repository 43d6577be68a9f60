#pragma once
// Counts the coins its object drives through, starting from the stored
// "dollars", and shows the count. The count is never stored.

#include <cstdint>

#include "platform/audio.h"
#include "platform/script_component.h"
#include "platform/ui.h"

namespace hauler {

class CoinsCollecter : public ScriptComponent {
 public:
  static void describe(TypeBuilder<CoinsCollecter>& t);

  // The latest collector to start; nothing else reads it.
  static inline Ref<CoinsCollecter> Instance;

  void onFirstFrame() override;
  void onFrame() override;
  void onTriggerBegin(SceneObject& other) override;

  Ref<TextLabel> coins;
  std::int32_t counter = 0;
  Ref<SoundPlayer> clip;
};

}  // namespace hauler
