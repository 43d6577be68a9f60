#pragma once
// The keys that drive: each driving action has two keys, kept in the store
// under keys of the game's own ("Option_Key<Action>", "Option_Key<Action>2")
// as the code of a key the game can bind (0: none). An absent or unknown
// stored code reads as the action's default key.
//
// A key is on one action's key only: binding a key that another action (or
// the other key of the same action) already has swaps the two, so no
// binding is ever lost or doubled. Escape stays the back key and cannot be
// bound.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/stored_settings.h"

namespace hauler {

enum class DriveAction { Gas, Brake, Left, Right, HandBrake, Horn, Camera, Pause };

struct DriveActionInfo {
  DriveAction action;
  std::string_view name;                      // shown in the options and used in their button texts
  std::array<std::string_view, 2> stored;     // the store's keys of its two keys
  std::array<std::string_view, 2> byDefault;  // key names; empty: none
};

inline constexpr std::array<DriveActionInfo, 8> kDriveActions{{
    {DriveAction::Gas, "Gas", {"Option_KeyGas", "Option_KeyGas2"}, {"W", "Up"}},
    {DriveAction::Brake, "Brake", {"Option_KeyBrake", "Option_KeyBrake2"}, {"S", "Down"}},
    {DriveAction::Left, "Left", {"Option_KeyLeft", "Option_KeyLeft2"}, {"A", "Left"}},
    {DriveAction::Right, "Right", {"Option_KeyRight", "Option_KeyRight2"}, {"D", "Right"}},
    {DriveAction::HandBrake, "Hand brake", {"Option_KeyHandBrake", "Option_KeyHandBrake2"}, {"Space", ""}},
    {DriveAction::Horn, "Horn", {"Option_KeyHorn", "Option_KeyHorn2"}, {"H", ""}},
    {DriveAction::Camera, "Camera", {"Option_KeyCamera", "Option_KeyCamera2"}, {"V", ""}},
    {DriveAction::Pause, "Pause", {"Option_KeyPause", "Option_KeyPause2"}, {"P", ""}},
}};

[[nodiscard]] constexpr const DriveActionInfo& actionInfo(DriveAction a) {
  return kDriveActions[static_cast<std::size_t>(a)];
}

// The code a key is stored as, by the game's name of the key (the names the
// front-end gives keys); 0 for a key that cannot be bound.
[[nodiscard]] std::int32_t keyCode(std::string_view name);
// The name of a stored code; empty for 0 or a code of no key.
[[nodiscard]] std::string_view keyNameOf(std::int32_t code);

struct KeySlot {
  DriveAction action;
  int slot;  // 0 or 1
};

class KeyBindings {
 public:
  static constexpr std::size_t kActions = kDriveActions.size();

  // The defaults.
  KeyBindings();
  [[nodiscard]] static KeyBindings read(const StoredSettings& store);
  // Writes every slot (reset included); the caller saves.
  void write(StoredSettings& store) const;

  [[nodiscard]] std::string_view key(DriveAction a, int slot) const {
    return keys_[static_cast<std::size_t>(a)][static_cast<std::size_t>(slot)];
  }
  // The action whose key `name` is, if any.
  [[nodiscard]] std::optional<DriveAction> actionOf(std::string_view name) const;
  [[nodiscard]] std::optional<KeySlot> slotOf(std::string_view name) const;

  // Binds a bindable key to the slot. When another slot has it, that slot
  // takes this slot's former key (maybe none) and is returned.
  std::optional<KeySlot> bind(KeySlot to, std::string_view name);

 private:
  std::array<std::array<std::string_view, 2>, kActions> keys_;
};

}  // namespace hauler
