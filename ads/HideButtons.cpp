/*
 * Switches the ImageWidget of the objects in btn through one shared loop, setImages.
 */
#include "ads/HideButtons.h"

#include <string>

#include "platform/ui.h"

namespace hauler {

void HideButtons::describe(TypeBuilder<HideButtons>& t) {
  t.field("btn", &HideButtons::btn)
      .method("HideBtns", &HideButtons::HideBtns)
      .method("ShowBtns", &HideButtons::ShowBtns);
}

void HideButtons::onFirstFrame() { Instance = this; }

void HideButtons::setImages(bool enabled) {
  for (int i = 0; i < static_cast<int>(btn.size()); ++i) {
    SceneObject* button = elementRef(btn, i, "btn");
    // An unusable entry is passed over, so the buttons after it still change; a missing image is
    // reported with its index, counted from 0.
    if (!button) continue;
    if (auto* image = button->get<ImageWidget>())
      image->setEnabled(enabled);
    else
      diagnostic("btn", "element " + std::to_string(i) + " has no ImageWidget");
  }
}

}  // namespace hauler
