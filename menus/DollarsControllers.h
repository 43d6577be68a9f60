#pragma once
// Shows the stored coin total on a label each time its panel opens.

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
