#pragma once
// Shows the stored coin total on a label each time its panel opens. No
// operation of the game writes that total, so a store without it leaves the
// label empty: a bare "0" beside the banner told the player nothing.

#include "platform/script_component.h"
#include "platform/ui.h"

namespace hauler {

class DollarsControllers : public ScriptComponent {
 public:
  static void describe(TypeBuilder<DollarsControllers>& t) { t.field("dollers", &DollarsControllers::dollers); }

  void onEnabled() override;

  Ref<TextLabel> dollers;
};

}  // namespace hauler
