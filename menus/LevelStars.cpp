/*
 * Finds level buttons by the method their click calls, then looks up the stars for that
 * environment and level number. Only direct children are examined, and those without a button or
 * with another method are skipped.
 */
#include "menus/LevelStars.h"

#include <array>
#include <optional>
#include <string_view>
#include <utility>

#include "platform/ui.h"
#include "services/LevelRecords.h"

namespace hauler {

namespace {

constexpr std::array<std::pair<std::string_view, LevelEnv>, 3> kLevelMethods{
    {{"LevelCity", LevelEnv::City}, {"LevelOffroad", LevelEnv::Offroad}, {"LevelParking", LevelEnv::Parking}}};

std::optional<LevelEnv> levelButtonEnv(const ButtonWidget& button) {
  for (const auto& [method, env] : kLevelMethods)
    if (button.onClick.method == method) return env;
  return std::nullopt;
}

}  // namespace

void LevelStars::onFirstFrame() {
  for (int i = 0; i < object().childCount(); ++i) {
    auto* button = object().child(i)->get<ButtonWidget>();
    if (!button) continue;
    const std::optional<LevelEnv> env = levelButtonEnv(*button);
    if (!env) continue;
    const std::int32_t stars = LevelRecords::stars(settings(), *env, button->onClick.arg.number);
    // Appends to the existing label, so running this twice on a button would show its stars twice.
    if (stars > 0) button->label += "\n" + LevelRecords::starText(stars);
  }
}

}  // namespace hauler
