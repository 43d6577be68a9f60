/*
 * Lets the player rebind the driving keys through a page with two states: idle, or waiting for a
 * key while waiting_ holds the slot to fill. A slot button starts the wait, onFrame polls the
 * input for the key, and take binds it, saves and tells the result in the prompt. A button press,
 * disabling or destruction ends a running wait first, and the labels are redrawn from the store.
 */
#include "menus/KeyOptions.h"

#include <charconv>

namespace hauler {

namespace {

constexpr int kSlots = static_cast<int>(KeyBindings::kActions) * 2;
constexpr const char* kNoKey = "-";

// Inverse of the button order: index 5 gives action 2, slot 1.
KeySlot slotAt(int index) { return {static_cast<DriveAction>(index / 2), index % 2}; }

std::string nameOf(KeySlot s) { return std::string(actionInfo(s.action).name); }

}  // namespace

void KeyOptions::describe(TypeBuilder<KeyOptions>& t) {
  t.field("KeysPanal", &KeyOptions::KeysPanal)
      .field("OptionsPanal", &KeyOptions::OptionsPanal)
      .field("slots", &KeyOptions::slots)
      .field("prompt", &KeyOptions::prompt)
      .method("KeysFunc", &KeyOptions::KeysFunc);
}

void KeyOptions::onFirstFrame() {
  // A wrong count is only reported; showKeys still fills the buttons there are.
  if (slots.size() != static_cast<std::size_t>(kSlots))
    diagnostic("slots", "needs " + std::to_string(kSlots) + " buttons, two for each driving action (it holds " +
                            std::to_string(slots.size()) + ")");
  showKeys();
}

void KeyOptions::onFrame() {
  if (!waiting_) return;
  if (std::optional<std::string> key = input().takeGivenKey()) take(*key);
}

void KeyOptions::onDisabled() { stopWaiting(); }

// The scene may end while a key is awaited: the front-end then stops waiting too.
void KeyOptions::onDestroyed() { stopWaiting(); }

void KeyOptions::KeysFunc(const std::string& name) {
  // Cancelling comes first, so a second slot button moves the wait to its own slot.
  if (waiting_) {
    stopWaiting();
    showKeys();
  }
  if (name == "Open" || name == "Back") {
    if (SceneObject* keys = require(KeysPanal, "KeysPanal")) keys->setActive(name == "Open");
    if (SceneObject* options = require(OptionsPanal, "OptionsPanal")) options->setActive(name == "Back");
    say("");
    showKeys();
    return;
  }
  if (name == "Reset") {
    KeyBindings().write(settings());
    settings().save();
    showKeys();
    say("Default keys restored");
    return;
  }
  int index = -1;
  const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), index);
  // The whole name must be a number: "3x" parses 3 but stops before the end, so it is refused like
  // "-1".
  if (error != std::errc() || end != name.data() + name.size() || index < 0 || index >= kSlots) {
    diagnostic("KeysFunc", "has no button '" + name + "'");
    return;
  }
  startWaiting(slotAt(index));
}

void KeyOptions::startWaiting(KeySlot slot) {
  waiting_ = slot;
  input().askForKey(true);
  say("Press a key for " + nameOf(slot) + " (Escape cancels)");
  showKeys();
}

void KeyOptions::stopWaiting() {
  // Lets onDisabled and onDestroyed both call this without withdrawing a request this page never
  // made.
  if (!waiting_) return;
  waiting_.reset();
  input().askForKey(false);
}

void KeyOptions::take(const std::string& key) {
  // Copied first, because stopWaiting empties waiting_.
  const KeySlot to = *waiting_;
  stopWaiting();
  showKeys();
  if (key == InputState::kBackKey) {
    say("");
    return;
  }
  if (keyCode(key) == 0) {
    say(key.empty() ? "That key cannot be bound" : key + " cannot be bound");
    return;
  }
  KeyBindings bindings = KeyBindings::read(settings());
  const std::optional<KeySlot> swapped = bindings.bind(to, key);
  bindings.write(settings());
  settings().save();
  showKeys();
  // A swap between an action's own two keys gets the short message, as no other action changed.
  if (!swapped || swapped->action == to.action) {
    say(nameOf(to) + ": " + key);
    return;
  }
  // Read after bind, so this is the key the other slot received, possibly none.
  const std::string_view former = bindings.key(swapped->action, swapped->slot);
  say(nameOf(to) + ": " + key + "; " + nameOf(*swapped) + " now has " +
      (former.empty() ? std::string("no key") : std::string(former)));
}

void KeyOptions::showKeys() {
  const KeyBindings bindings = KeyBindings::read(settings());
  for (int i = 0; i < kSlots && static_cast<std::size_t>(i) < slots.size(); ++i) {
    ButtonWidget* button = slots[static_cast<std::size_t>(i)].get();
    if (!button) continue;
    const KeySlot s = slotAt(i);
    const std::string_view key = bindings.key(s.action, s.slot);
    const bool waiting = waiting_ && waiting_->action == s.action && waiting_->slot == s.slot;
    button->label = waiting ? "..." : key.empty() ? kNoKey : std::string(key);
  }
}

void KeyOptions::say(std::string text) {
  if (TextLabel* label = require(prompt, "prompt")) label->text = std::move(text);
}

}  // namespace hauler
