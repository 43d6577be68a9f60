#pragma once
// What the menu tells the player beside its buttons: the sound button says
// whether sound is on, the truck browser names the truck shown and its
// figures, and a truck the player cannot afford says how much more cash it
// needs. It only reads the menu's state.

#include <string>
#include <vector>

#include "platform/script_component.h"
#include "platform/ui.h"

namespace hauler {

class MainMenu;

class MenuHud : public ScriptComponent {
 public:
  static void describe(TypeBuilder<MenuHud>& t);

  Ref<MainMenu> menu;
  Ref<ButtonWidget> soundButton;
  Ref<TextLabel> truckName;
  Ref<TextLabel> truckFigures;
  Ref<TextLabel> shortfall;
  // By truck number.
  std::vector<std::string> names;
  std::vector<std::string> figures;

  void onFrame() override;

  // "Needs $1500 more" when cash falls short of the price, else empty.
  [[nodiscard]] static std::string shortfallText(std::int32_t price, std::int32_t cash);

 private:
  void showTruck(const MainMenu& m);
};

}  // namespace hauler
