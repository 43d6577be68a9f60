#pragma once
// The options' page of driving keys: each driving action's two keys on
// buttons; a click on one waits for the next key pressed and binds it
// there (platform/key_bindings.h: a key another slot has is swapped with
// this slot's key, and the prompt says so). Escape, another click or
// leaving the page cancels the wait. "Reset" restores the default keys.
// "Keys" on the options screen opens the page, "Back" returns to it.

#include <optional>
#include <string>
#include <vector>

#include "platform/key_bindings.h"
#include "platform/script_component.h"
#include "platform/ui.h"

namespace hauler {

class KeyOptions : public ScriptComponent {
 public:
  static void describe(TypeBuilder<KeyOptions>& t);

  void onFirstFrame() override;
  void onFrame() override;
  void onDisabled() override;
  void onDestroyed() override;
  // The page's buttons pass "Open", "Back", "Reset" or a slot's number:
  // action by action in the order of kDriveActions, its first key then its
  // second (0 is the gas's first key, 1 its second, 2 the brake's first...).
  void KeysFunc(const std::string& name);

  Ref<SceneObject> KeysPanal;
  Ref<SceneObject> OptionsPanal;
  std::vector<Ref<ButtonWidget>> slots;  // one per slot, in the order above
  Ref<TextLabel> prompt;

 private:
  void startWaiting(KeySlot slot);
  void stopWaiting();
  void take(const std::string& key);
  void showKeys();
  void say(std::string text);

  std::optional<KeySlot> waiting_;
};

}  // namespace hauler
