#pragma once
// Plays a level's spoken instruction through the sound player on its own
// object. The run managers pick the cue when a level opens and pause and
// resume it with the level.

#include <string_view>
#include <vector>

#include "platform/audio.h"
#include "platform/script_component.h"

namespace hauler {

class audioManager : public ScriptComponent {
 public:
  static void describe(TypeBuilder<audioManager>& t);

  // The first live instance; all callers go through it.
  static inline Ref<audioManager> inst;

  std::vector<SoundClip> SmallTruck;  // at least 4
  std::vector<SoundClip> BigTruck;    // at least 4

  void onCreated() override;

  void Mode1S1() { play(SmallTruck, 0, "SmallTruck"); }
  void Mode1S2() { play(SmallTruck, 1, "SmallTruck"); }
  void Mode1S3() { play(SmallTruck, 2, "SmallTruck"); }
  void Mode1S4() { play(SmallTruck, 3, "SmallTruck"); }
  void Mode2S1() { play(BigTruck, 0, "BigTruck"); }
  void Mode2S2() { play(BigTruck, 1, "BigTruck"); }
  void Mode2S3() { play(BigTruck, 2, "BigTruck"); }
  void Mode2S4() { play(BigTruck, 3, "BigTruck"); }
  // Pauses the instruction; RResume carries on with the same clip.
  void stopp();
  void RResume();

 private:
  void play(const std::vector<SoundClip>& clips, int index, std::string_view field);

  Ref<SoundPlayer> aud;
};

}  // namespace hauler
