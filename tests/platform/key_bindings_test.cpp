// The driving keys: binding a key another slot has swaps the two; what is
// stored reads back, and a stored code of no key reads as the default.

#include "platform/key_bindings.h"

#include <gtest/gtest.h>

#include "engine/memory_store.h"

namespace hauler {
namespace {

struct BindCase {
  const char* what;
  KeySlot to;
  const char* key;
  // The slot that took the bound slot's former key, if any, and what it holds now.
  std::optional<KeySlot> swapped;
  const char* swappedHolds;
};

TEST(KeyBindings, BindingAKeyThatAnotherSlotHasSwapsTheTwo) {
  const BindCase cases[] = {
      {"a free key", {DriveAction::Gas, 0}, "G", std::nullopt, ""},
      {"the brake's key on the gas", {DriveAction::Gas, 0}, "S", KeySlot{DriveAction::Brake, 0}, "W"},
      {"the gas's second key on its first", {DriveAction::Gas, 0}, "Up", KeySlot{DriveAction::Gas, 1}, "W"},
      {"a taken key on an empty slot", {DriveAction::Horn, 1}, "Space", KeySlot{DriveAction::HandBrake, 0}, ""},
      {"the key the slot already has", {DriveAction::Left, 1}, "Left", std::nullopt, ""},
  };
  for (const BindCase& c : cases) {
    SCOPED_TRACE(c.what);
    KeyBindings b;
    const std::optional<KeySlot> swapped = b.bind(c.to, c.key);
    EXPECT_EQ(b.key(c.to.action, c.to.slot), c.key);
    ASSERT_EQ(swapped.has_value(), c.swapped.has_value());
    if (!swapped) continue;
    EXPECT_EQ(swapped->action, c.swapped->action);
    EXPECT_EQ(swapped->slot, c.swapped->slot);
    EXPECT_EQ(b.key(swapped->action, swapped->slot), c.swappedHolds);
    EXPECT_EQ(b.actionOf(c.key), c.to.action) << "a key drives one action only";
  }
}

TEST(KeyBindings, KeysThatCannotBeBoundChangeNothing) {
  for (const char* key : {"", "Escape", "F11", "a", "AB", "Mouse X"}) {
    KeyBindings b;
    EXPECT_EQ(keyCode(key), 0) << key;
    EXPECT_FALSE(b.bind({DriveAction::Gas, 0}, key)) << key;
    EXPECT_EQ(b.key(DriveAction::Gas, 0), "W") << key;
  }
}

TEST(KeyBindings, StoredKeysReadBackAndUnknownCodesReadAsDefaults) {
  KeyBindings b;
  b.bind({DriveAction::Pause, 0}, "Page Down");
  b.bind({DriveAction::Camera, 1}, "7");
  b.bind({DriveAction::Horn, 1}, "Up");  // the gas's second key moves to the horn: none left there
  MemoryStore store;
  b.write(store);
  const KeyBindings back = KeyBindings::read(store);
  for (const DriveActionInfo& a : kDriveActions)
    for (int slot = 0; slot < 2; ++slot) EXPECT_EQ(back.key(a.action, slot), b.key(a.action, slot)) << a.name;
  EXPECT_EQ(back.key(DriveAction::Gas, 1), "");

  store.set("Option_KeyBrake", 9999);
  store.set("Option_KeyLeft", -5);
  const KeyBindings odd = KeyBindings::read(store);
  EXPECT_EQ(odd.key(DriveAction::Brake, 0), "S");
  EXPECT_EQ(odd.key(DriveAction::Left, 0), "A");
}

}  // namespace
}  // namespace hauler
