/*
 * Refreshes the text beside the menu's buttons on each frame, reading the menu through a reference
 * and writing only to its own button and labels. The active display truck's name becomes an index
 * into the two text lists. The missing cash is worked out from the price label's text and the
 * stored cash. Without a menu, nothing is touched.
 */
#include "menus/MenuHud.h"

#include <charconv>

#include "menus/MainMenu.h"

namespace hauler {

void MenuHud::describe(TypeBuilder<MenuHud>& t) {
  t.field("menu", &MenuHud::menu)
      .field("soundButton", &MenuHud::soundButton)
      .field("truckName", &MenuHud::truckName)
      .field("truckFigures", &MenuHud::truckFigures)
      .field("shortfall", &MenuHud::shortfall)
      .field("names", &MenuHud::names)
      .field("figures", &MenuHud::figures);
}

std::string MenuHud::shortfallText(std::int32_t price, std::int32_t cash) {
  if (cash >= price) return {};
  // Widened to 64 bits before subtracting, so a negative cash value cannot overflow. A price of
  // 4500 with cash 3000 gives "Needs $1500 more".
  return "Needs $" + std::to_string(static_cast<std::int64_t>(price) - cash) + " more";
}

void MenuHud::onFrame() {
  const MainMenu* m = menu.get();
  if (!m) return;
  if (ButtonWidget* b = soundButton.get()) b->label = m->sound1 ? "Sound: on" : "Sound: off";
  showTruck(*m);
}

// The truck on show is the one display object of the three classes that is
// active; its name is its number.
void MenuHud::showTruck(const MainMenu& m) {
  const SceneObject* shown = nullptr;
  for (const auto* row : {&m.TruckSel, &m.TruckSel1, &m.TruckSel2})
    for (const Ref<SceneObject>& t : *row)
      if (t.get() && t->activeInScene()) shown = t.get();
  // -1 stands for no truck; the lookup below then yields empty text, which blanks both labels.
  int number = -1;
  if (shown) {
    const std::string& n = shown->name();
    const auto [end, error] = std::from_chars(n.data(), n.data() + n.size(), number);
    // Parsing stops at the first non-digit, so "12a" would pass as 12 without the check that the
    // whole name was used.
    if (error != std::errc() || end != n.data() + n.size()) number = -1;
  }
  const auto at = [&](const std::vector<std::string>& texts) {
    return number >= 0 && static_cast<std::size_t>(number) < texts.size() ? texts[static_cast<std::size_t>(number)]
                                                                          : std::string();
  };
  if (TextLabel* l = truckName.get()) l->text = at(names);
  if (TextLabel* l = truckFigures.get()) l->text = at(figures);
  TextLabel* l = shortfall.get();
  if (!l) return;
  // Cleared ahead of the checks, so an early return leaves no shortfall from an earlier truck.
  l->text.clear();
  // The price panel shows the price of a truck for sale as "$4500".
  const ButtonWidget* buy = m.Bu.get();
  const TextLabel* price = m.P1.get();
  if (!buy || !buy->object().activeInScene() || !price || price->text.size() < 2 || price->text[0] != '$') return;
  std::int32_t amount = 0;
  const char* first = price->text.data() + 1;
  const auto [end, error] = std::from_chars(first, price->text.data() + price->text.size(), amount);
  if (error == std::errc() && end == price->text.data() + price->text.size())
    l->text = shortfallText(amount, settings().get("Cash"));
}

}  // namespace hauler
