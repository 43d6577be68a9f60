/*
 * Saves the last kept run on request and reports into one label, which onEnabled clears each time
 * the panel comes up.
 */
#include "missions/ReplaySaver.h"

#include <string>

#include "platform/replays.h"

namespace hauler {

void ReplaySaver::onEnabled() {
  if (TextLabel* label = require(message, "message")) label->text.clear();
  if (SceneObject* b = require(button, "button")) b->setActive(world().services().replays != nullptr);
}

void ReplaySaver::SaveReplay() {
  RunReplays* replays = world().services().replays;
  TextLabel* label = require(message, "message");
  if (!replays || !label) return;
  std::string error;
  // Two lines: the game's own text, then the file's name or the reason.
  if (const std::optional<std::string> name = replays->saveLast(error)) {
    label->text = "Replay saved\n" + *name;
    // Hidden only after a success, so a failed save can be tried again; onEnabled shows it again.
    if (SceneObject* b = button.get()) b->setActive(false);
  } else {
    label->text = "Could not save the replay\n" + error;
  }
}

}  // namespace hauler
