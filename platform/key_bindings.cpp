#include "platform/key_bindings.h"

#include <algorithm>

namespace hauler {

namespace {

// The named keys a player can bind, with the codes they are stored as. A
// letter or digit is stored as its own character's code. Codes are kept
// for good: a new key takes a new code.
struct NamedKey {
  std::int32_t code;
  std::string_view name;
};

constexpr std::array<NamedKey, 20> kNamedKeys{{
    {8, "Backspace"},   {9, "Tab"},          {13, "Return"},    {32, "Space"},       {256, "Up"},
    {257, "Down"},      {258, "Left"},       {259, "Right"},    {260, "Left Shift"}, {261, "Right Shift"},
    {262, "Left Ctrl"}, {263, "Right Ctrl"}, {264, "Left Alt"}, {265, "Right Alt"},  {266, "Insert"},
    {267, "Delete"},    {268, "Home"},       {269, "End"},      {270, "Page Up"},    {271, "Page Down"},
}};

bool isLetterOrDigit(char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

}  // namespace

std::int32_t keyCode(std::string_view name) {
  if (name.size() == 1 && isLetterOrDigit(name[0])) return name[0];
  for (const NamedKey& k : kNamedKeys)
    if (k.name == name) return k.code;
  return 0;
}

std::string_view keyNameOf(std::int32_t code) {
  for (const NamedKey& k : kNamedKeys)
    if (k.code == code) return k.name;
  // The letters' and digits' names are the characters themselves; a view
  // into this table of them keeps the name alive.
  static constexpr std::string_view kChars = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  const std::size_t at = code > 0 && code < 128 ? kChars.find(static_cast<char>(code)) : std::string_view::npos;
  return at == std::string_view::npos ? std::string_view{} : kChars.substr(at, 1);
}

KeyBindings::KeyBindings() {
  for (const DriveActionInfo& a : kDriveActions) keys_[static_cast<std::size_t>(a.action)] = a.byDefault;
}

KeyBindings KeyBindings::read(const StoredSettings& store) {
  KeyBindings b;
  for (const DriveActionInfo& a : kDriveActions)
    for (int slot = 0; slot < 2; ++slot) {
      const std::string_view storeKey = a.stored[static_cast<std::size_t>(slot)];
      if (!store.has(storeKey)) continue;
      const std::int32_t code = store.get(storeKey);
      const std::string_view name = keyNameOf(code);
      if (code == 0 || !name.empty())
        b.keys_[static_cast<std::size_t>(a.action)][static_cast<std::size_t>(slot)] = name;
    }
  return b;
}

void KeyBindings::write(StoredSettings& store) const {
  for (const DriveActionInfo& a : kDriveActions)
    for (int slot = 0; slot < 2; ++slot)
      store.set(a.stored[static_cast<std::size_t>(slot)], keyCode(key(a.action, slot)));
}

std::optional<KeySlot> KeyBindings::slotOf(std::string_view name) const {
  if (name.empty()) return std::nullopt;
  for (std::size_t a = 0; a < kActions; ++a)
    for (int slot = 0; slot < 2; ++slot)
      if (keys_[a][static_cast<std::size_t>(slot)] == name) return KeySlot{static_cast<DriveAction>(a), slot};
  return std::nullopt;
}

std::optional<DriveAction> KeyBindings::actionOf(std::string_view name) const {
  const std::optional<KeySlot> s = slotOf(name);
  return s ? std::optional(s->action) : std::nullopt;
}

std::optional<KeySlot> KeyBindings::bind(KeySlot to, std::string_view name) {
  const std::string_view bound = keyNameOf(keyCode(name));  // a name that lives as long as the tables
  if (bound.empty()) return std::nullopt;
  auto& target = keys_[static_cast<std::size_t>(to.action)][static_cast<std::size_t>(to.slot)];
  const std::optional<KeySlot> other = slotOf(bound);
  if (other && other->action == to.action && other->slot == to.slot) return std::nullopt;
  if (other) keys_[static_cast<std::size_t>(other->action)][static_cast<std::size_t>(other->slot)] = target;
  target = bound;
  return other;
}

}  // namespace hauler
