/*
 * Composes the label's text once from the stored settings, so stars recorded later do not alter it
 * here.
 */
#include "menus/StarsTotal.h"

#include <string>

#include "services/LevelRecords.h"

namespace hauler {

void StarsTotal::onFirstFrame() {
  TextLabel* text = require(label, "label");
  if (!text) return;
  text->text = std::string(kFilledStar) + " " + std::to_string(LevelRecords::totalStars(settings())) + " / " +
               std::to_string(LevelRecords::maxTotalStars());
}

}  // namespace hauler
