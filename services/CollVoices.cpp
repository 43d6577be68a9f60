/*
 * Cues share one sound player: a cue method passes its fixed index to play, which swaps in that
 * clip of cli and starts it. stopp and RResume act on whatever clip was set last. The player is
 * looked up on the first frame, so cues depend on that having run.
 */
#include "services/CollVoices.h"

namespace hauler {

void CollVoices::describe(TypeBuilder<CollVoices>& t) {
  t.field("cli", &CollVoices::cli)
      .method("LeftVoiceOver", &CollVoices::LeftVoiceOver)
      .method("RightVoiceOver", &CollVoices::RightVoiceOver)
      .method("StraightVoiceOver", &CollVoices::StraightVoiceOver)
      .method("LetsGoVoiceOver", &CollVoices::LetsGoVoiceOver)
      .method("PickVoiceOver", &CollVoices::PickVoiceOver)
      .method("DropVoiceOver", &CollVoices::DropVoiceOver)
      .method("stopp", &CollVoices::stopp)
      .method("RResume", &CollVoices::RResume);
}

void CollVoices::onFirstFrame() {
  if (!Inst) Inst = this;
  aud = object().get<SoundPlayer>();
}

void CollVoices::play(int index) {
  SoundPlayer* player = require(aud, "aud");
  const SoundClip* clip = element(cli, index, "cli");
  // With no player or no clip at this index, the clip already set stays in place.
  if (!player || !clip) return;
  player->setClip(*clip);
  player->play();
}

void CollVoices::stopp() {
  if (SoundPlayer* player = require(aud, "aud")) player->pause();
}

void CollVoices::RResume() {
  if (SoundPlayer* player = require(aud, "aud")) player->play();
}

}  // namespace hauler
