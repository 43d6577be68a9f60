/*
 * Reads the store afresh on every enable; without a label nothing is read.
 */
#include "menus/DollarsControllers.h"

#include <string>

namespace hauler {

void DollarsControllers::onEnabled() {
  if (TextLabel* label = require(dollers, "dollers")) label->text = std::to_string(settings().get("dollars"));
}

}  // namespace hauler
