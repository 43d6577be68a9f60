/*
 * Turns a button's name into a change of one stored option and mirrors the store on the labels.
 * OptionsFunc either swaps the two panels or finds the name in a table and hands its option and
 * direction to step, which reads, adjusts, writes and saves the value. The labels are filled by
 * reading the store again, so they show what was kept and not what was asked for.
 */
#include "menus/GameOptions.h"

#include <array>
#include <string_view>

namespace hauler {

namespace {

struct OptionButton {
  std::string_view name;
  GameOption option;
  std::int32_t steps;  // how many of the option's steps a press moves it
};

// The choices have only forward buttons, since step wraps them past the end.
constexpr std::array<OptionButton, 10> kOptionButtons{{
    {"MusicDown", GameOption::MusicVolume, -1},
    {"MusicUp", GameOption::MusicVolume, 1},
    {"EffectsDown", GameOption::EffectsVolume, -1},
    {"EffectsUp", GameOption::EffectsVolume, 1},
    {"SensitivityDown", GameOption::Sensitivity, -1},
    {"SensitivityUp", GameOption::Sensitivity, 1},
    {"CameraNext", GameOption::Camera, 1},
    {"LanguageNext", GameOption::Language, 1},
    {"ControlsNext", GameOption::Controls, 1},
    {"GraphicsNext", GameOption::Graphics, 1},
}};

// Indexed directly by the stored value, so each list needs an entry for every value of its option,
// in the same order.
constexpr std::array<std::string_view, 3> kCameraNames{"Chase", "Cab", "Top-down"};
constexpr std::array<std::string_view, 3> kControlNames{"Buttons", "Wheel", "Tilt"};
constexpr std::array<std::string_view, 3> kGraphicsNames{"Low", "Medium", "High"};
// The languages as they name themselves (engine/translations.cpp keeps the same order).
constexpr std::array<std::string_view, 2> kLanguageNames{"English", "Deutsch"};

std::string percent(std::int32_t v) { return std::to_string(v) + " %"; }

}  // namespace

void GameOptions::describe(TypeBuilder<GameOptions>& t) {
  t.field("OptionsPanal", &GameOptions::OptionsPanal)
      .field("BackPanal", &GameOptions::BackPanal)
      .field("musicValue", &GameOptions::musicValue)
      .field("effectsValue", &GameOptions::effectsValue)
      .field("sensitivityValue", &GameOptions::sensitivityValue)
      .field("cameraValue", &GameOptions::cameraValue)
      .field("languageValue", &GameOptions::languageValue)
      .field("controlsValue", &GameOptions::controlsValue)
      .field("graphicsValue", &GameOptions::graphicsValue)
      .method("OptionsFunc", &GameOptions::OptionsFunc);
}

void GameOptions::onFirstFrame() { showValues(); }

void GameOptions::OptionsFunc(const std::string& name) {
  if (name == "Open" || name == "Back") {
    SceneObject* options = require(OptionsPanal, "OptionsPanal");
    SceneObject* back = require(BackPanal, "BackPanal");
    // Both panels follow from the one name, and each is checked apart, so a missing panel does not
    // stop the other from switching.
    if (options) options->setActive(name == "Open");
    if (back) back->setActive(name == "Back");
    showValues();
    return;
  }
  for (const OptionButton& b : kOptionButtons)
    if (name == b.name) {
      step(b.option, b.steps);
      return;
    }
}

void GameOptions::step(GameOption option, std::int32_t steps) {
  const GameOptionInfo& info = optionInfo(option);
  // A press moves by the option's own step: a volume of 50 with a step of 10 would give 40 for
  // MusicDown. A level past its end goes on to writeOption as it is.
  std::int32_t value = readOption(settings(), option) + steps * info.step;
  // The choices go round; the levels stop at their ends.
  const bool choice = option == GameOption::Camera || option == GameOption::Language ||
                      option == GameOption::Controls || option == GameOption::Graphics;
  // Wraps only past the top, because the choices' buttons only move forward; with a range of 0 to
  // 2 and a step of 1, a press at 2 gives 3 and so 0.
  if (choice && value > info.max) value = info.min;
  // Tilt is offered only where the device can tell it.
  if (option == GameOption::Controls && value == static_cast<std::int32_t>(ControlScheme::Tilt) &&
      !input().tiltAvailable())
    value = info.min;
  writeOption(settings(), option, value);
  settings().save();
  showValues();
}

void GameOptions::showValues() {
  const auto show = [this](const Ref<TextLabel>& label, std::string_view field, const std::string& text) {
    if (TextLabel* l = require(label, field)) l->text = text;
  };
  show(musicValue, "musicValue", percent(readOption(settings(), GameOption::MusicVolume)));
  show(effectsValue, "effectsValue", percent(readOption(settings(), GameOption::EffectsVolume)));
  show(sensitivityValue, "sensitivityValue", percent(readOption(settings(), GameOption::Sensitivity)));
  show(cameraValue, "cameraValue",
       std::string(kCameraNames[static_cast<std::size_t>(readOption(settings(), GameOption::Camera))]));
  show(languageValue, "languageValue",
       std::string(kLanguageNames[static_cast<std::size_t>(readOption(settings(), GameOption::Language))]));
  show(controlsValue, "controlsValue",
       std::string(kControlNames[static_cast<std::size_t>(readOption(settings(), GameOption::Controls))]));
  show(graphicsValue, "graphicsValue",
       std::string(kGraphicsNames[static_cast<std::size_t>(readOption(settings(), GameOption::Graphics))]));
}

}  // namespace hauler
