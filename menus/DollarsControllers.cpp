/*
 * Each enable reads the store afresh, so the label shows the total kept then.
 */
#include "menus/DollarsControllers.h"

#include <string>

namespace hauler {

void DollarsControllers::onEnabled() {
  if (TextLabel* label = require(dollers, "dollers"))
    label->text = settings().has("dollars") ? std::to_string(settings().get("dollars")) : std::string();
}

}  // namespace hauler
