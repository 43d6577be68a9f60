#pragma once
// The player's options, kept in the store under keys of the game's own
// ("Option_..."; a copy's last write wins when several save to one folder).
// Each is a whole number in its range with a default for an absent key; a
// stored value out of range reads as its nearest bound. Read where they
// act: the sound mixer (volumes), the front-end (steering sensitivity,
// language, the touch controls, graphics quality), the drive camera
// (view), the menu (music on or off). The driving keys are kept apart
// (platform/key_bindings.h).

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>

#include "platform/stored_settings.h"

namespace hauler {

enum class GameOption { MusicVolume, EffectsVolume, Sensitivity, Camera, Language, Music, Controls, Graphics };

// How a touch screen steers: the on-screen buttons, an on-screen wheel, or
// tilting the device (where it has an accelerometer; buttons otherwise).
enum class ControlScheme { Buttons, Wheel, Tilt };

struct GameOptionInfo {
  GameOption option;
  std::string_view key;
  std::int32_t byDefault, min, max, step;
};

inline constexpr std::array<GameOptionInfo, 8> kGameOptions{{
    {GameOption::MusicVolume, "Option_MusicVolume", 80, 0, 100, 10},  // percent
    {GameOption::EffectsVolume, "Option_EffectsVolume", 100, 0, 100, 10},
    {GameOption::Sensitivity, "Option_Sensitivity", 100, 50, 150, 10},  // percent of the steering
    {GameOption::Camera, "Option_Camera", 0, 0, 2, 1},                  // chase, cab, top-down
    {GameOption::Language, "Option_Language", 0, 0, 1, 1},              // index into languages()
    {GameOption::Music, "Option_Music", 1, 0, 1, 1},                    // the menu's music toggle
    {GameOption::Controls, "Option_Controls", 0, 0, 2, 1},              // a ControlScheme
    {GameOption::Graphics, "Option_Graphics", 2, 0, 2, 1},              // low, medium, high
}};

[[nodiscard]] constexpr const GameOptionInfo& optionInfo(GameOption o) {
  return kGameOptions[static_cast<std::size_t>(o)];
}

[[nodiscard]] inline std::int32_t readOption(const StoredSettings& store, GameOption o) {
  const GameOptionInfo& info = optionInfo(o);
  return store.has(info.key) ? std::clamp(store.get(info.key), info.min, info.max) : info.byDefault;
}

inline void writeOption(StoredSettings& store, GameOption o, std::int32_t value) {
  const GameOptionInfo& info = optionInfo(o);
  store.set(info.key, std::clamp(value, info.min, info.max));
}

}  // namespace hauler
