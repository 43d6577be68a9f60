#pragma once
// The completion panel's "Save replay" button: writes the run just played
// to the save folder through the front-end's keeper of level runs, and says
// on the panel where it went or why it could not. Where runs are not kept
// (headless, the browser), the button is hidden.

#include "platform/script_component.h"
#include "platform/ui.h"

namespace hauler {

class ReplaySaver : public ScriptComponent {
 public:
  static void describe(TypeBuilder<ReplaySaver>& t) {
    t.field("button", &ReplaySaver::button)
        .field("message", &ReplaySaver::message)
        .method("SaveReplay", &ReplaySaver::SaveReplay);
  }

  void onEnabled() override;
  void SaveReplay();

  Ref<SceneObject> button;
  Ref<TextLabel> message;
};

}  // namespace hauler
