#pragma once
// The menu's stars total: on its first frame, the label shows the stars
// earned over every level against the most there are ("★ 12 / 480").

#include "platform/script_component.h"
#include "platform/ui.h"

namespace hauler {

class StarsTotal : public ScriptComponent {
 public:
  static void describe(TypeBuilder<StarsTotal>& t) { t.field("label", &StarsTotal::label); }

  void onFirstFrame() override;

  Ref<TextLabel> label;
};

}  // namespace hauler
