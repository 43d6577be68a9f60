#pragma once
// Plays the short voice-overs of a level (turns, the start, pick and drop)
// through the sound player on its own object.

#include <string_view>
#include <vector>

#include "platform/audio.h"
#include "platform/script_component.h"

namespace hauler {

class CollVoices : public ScriptComponent {
 public:
  static void describe(TypeBuilder<CollVoices>& t);

  // The first live instance; all callers go through it.
  static inline Ref<CollVoices> Inst;

  std::vector<SoundClip> cli;  // at least 6

  void onFirstFrame() override;

  void LeftVoiceOver() { play(0); }
  void RightVoiceOver() { play(1); }
  void StraightVoiceOver() { play(2); }
  void LetsGoVoiceOver() { play(3); }
  void PickVoiceOver() { play(4); }
  void DropVoiceOver() { play(5); }
  void stopp();
  void RResume();

 private:
  void play(int index);

  Ref<SoundPlayer> aud;
};

}  // namespace hauler
