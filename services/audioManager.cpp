/*
 * Plays one of four cues from either of two clip lists: a cue method hands its list and index to
 * play, which loads the clip into the shared player and starts it. onCreated finds that player, so
 * it has to run before the cues, stopp and RResume.
 */
#include "services/audioManager.h"

namespace hauler {

void audioManager::describe(TypeBuilder<audioManager>& t) {
  t.field("SmallTruck", &audioManager::SmallTruck)
      .field("BigTruck", &audioManager::BigTruck)
      .method("Mode1S1", &audioManager::Mode1S1)
      .method("Mode1S2", &audioManager::Mode1S2)
      .method("Mode1S3", &audioManager::Mode1S3)
      .method("Mode1S4", &audioManager::Mode1S4)
      .method("Mode2S1", &audioManager::Mode2S1)
      .method("Mode2S2", &audioManager::Mode2S2)
      .method("Mode2S3", &audioManager::Mode2S3)
      .method("Mode2S4", &audioManager::Mode2S4)
      .method("stopp", &audioManager::stopp)
      .method("RResume", &audioManager::RResume);
}

void audioManager::onCreated() {
  // A later instance leaves a live first one in place.
  if (!inst) inst = this;
  aud = object().get<SoundPlayer>();
}

void audioManager::play(const std::vector<SoundClip>& clips, int index, std::string_view field) {
  SoundPlayer* player = require(aud, "aud");
  const SoundClip* clip = element(clips, index, field);
  // Both lookups must succeed before the player is changed.
  if (!player || !clip) return;
  player->setClip(*clip);
  player->play();
}

void audioManager::stopp() {
  if (SoundPlayer* player = require(aud, "aud")) player->pause();
}

void audioManager::RResume() {
  if (SoundPlayer* player = require(aud, "aud")) player->play();
}

}  // namespace hauler
