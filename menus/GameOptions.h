#pragma once
// The options screen: music and effects volume, steering sensitivity, the
// drive camera's view, the language, the touch controls and the graphics
// quality (what the window's renderer draws at), each stepped by
// its buttons and kept in the store at once (platform/game_options.h); the
// labels show the values. "Options" on the menu's main panel or a level's
// pause panel opens it, "Back" returns to that panel (the level stays
// paused meanwhile). Its "Keys" page is KeyOptions.

#include <string>

#include "platform/game_options.h"
#include "platform/script_component.h"
#include "platform/ui.h"

namespace hauler {

class GameOptions : public ScriptComponent {
 public:
  static void describe(TypeBuilder<GameOptions>& t);

  void onFirstFrame() override;
  // Every button of the options screen passes its name here.
  void OptionsFunc(const std::string& name);

  Ref<SceneObject> OptionsPanal;
  Ref<SceneObject> BackPanal;  // the panel it was opened from
  Ref<TextLabel> musicValue;
  Ref<TextLabel> effectsValue;
  Ref<TextLabel> sensitivityValue;
  Ref<TextLabel> cameraValue;
  Ref<TextLabel> languageValue;
  Ref<TextLabel> controlsValue;
  Ref<TextLabel> graphicsValue;

 private:
  void step(GameOption option, std::int32_t steps);
  void showValues();
};

}  // namespace hauler
