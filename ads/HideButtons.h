#pragma once
// Hides and shows the images of a set of on-screen buttons; the buttons'
// objects stay active. Bound to buttons and animation events of the scene.

#include <vector>

#include "platform/script_component.h"

namespace hauler {

class HideButtons : public ScriptComponent {
 public:
  static void describe(TypeBuilder<HideButtons>& t);

  // The last instance that reached its first frame.
  static inline Ref<HideButtons> Instance;

  std::vector<Ref<SceneObject>> btn;  // each carries an ImageWidget

  void onFirstFrame() override;

  void HideBtns() { setImages(false); }
  void ShowBtns() { setImages(true); }

 private:
  void setImages(bool enabled);
};

}  // namespace hauler
