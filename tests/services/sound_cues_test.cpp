// The instruction and voice-over players and the global sound switch.

#include <gtest/gtest.h>

#include "platform/audio.h"
#include "services/CollVoices.h"
#include "services/SoundController.h"
#include "services/audioManager.h"
#include "tests/support/test_runtime.h"

namespace hauler {
namespace {

// Drives the cue players in a simulated runtime and checks what their SoundPlayer or the audio
// system then reports. The clips made here are numbered from 0, so a clip's name tells which list
// element a cue chose. audioManager and CollVoices are reached through static slots filled by the
// loaded scene, while SoundController acts on the pause state shared by the whole runtime.
std::vector<SoundClip> clips(const std::string& prefix, int count) {
  std::vector<SoundClip> out;
  for (int i = 0; i < count; ++i) out.push_back(SoundClip{prefix + std::to_string(i), "", 30, false});
  return out;
}

TEST(SoundCues, FirstInstanceKeepsTheSlotAndACueReplacesThePlayingClip) {
  Runtime rt(test::gameOptions());
  SoundPlayer* first = nullptr;
  test::loadBuilt(rt, "S", [&](World& w) {
    // Two complete sets compete for the slot, and the first one created must keep it.
    for (const char* name : {"First", "Second"}) {
      SceneObject& o = w.create(name);
      SoundPlayer& p = o.add<SoundPlayer>();
      if (!first) first = &p;
      o.add<audioManager>([](audioManager& a) {
        a.SmallTruck = clips("Small", 4);
        a.BigTruck = clips("Big", 4);
      });
    }
  });
  ASSERT_TRUE(audioManager::inst);
  EXPECT_EQ(&audioManager::inst->object(), &first->object());
  audioManager::inst->Mode1S1();
  // Replaces the cue started just before. The fourth cue of the second mode plays element 3 of
  // BigTruck, since elements count from 0.
  audioManager::inst->Mode2S4();
  EXPECT_EQ(first->clip.name, "Big3");
  EXPECT_TRUE(first->isPlaying());
  EXPECT_FLOAT_EQ(first->position(), 0);
  audioManager::inst->stopp();
  EXPECT_TRUE(first->isPaused());
  audioManager::inst->RResume();
  EXPECT_TRUE(first->isPlaying());
  EXPECT_EQ(first->clip.name, "Big3");
  // A cue on a paused player starts its new clip from the beginning.
  rt.runSeconds(1);
  audioManager::inst->stopp();
  ASSERT_GT(first->position(), 0);
  audioManager::inst->Mode1S1();
  EXPECT_EQ(first->clip.name, "Small0");
  EXPECT_TRUE(first->isPlaying());
  EXPECT_FLOAT_EQ(first->position(), 0);
}

TEST(SoundCues, ShortClipListsAreReportedInsteadOfRead) {
  Runtime rt(test::gameOptions());
  test::loadBuilt(rt, "S", [](World& w) {
    SceneObject& o = w.create("Voices");
    o.add<SoundPlayer>();
    // Three clips, elements 0 to 2: the drop cue asks for element 5 and is only logged, while the
    // straight cue plays element 2, the last one there.
    o.add<CollVoices>([](CollVoices& v) { v.cli = clips("Voice", 3); });
  });
  rt.step();
  ASSERT_TRUE(CollVoices::Inst);
  CollVoices::Inst->DropVoiceOver();
  EXPECT_TRUE(rt.log().contains("Voices: CollVoices.cli: has no element 5 (it holds 3)"));
  CollVoices::Inst->StraightVoiceOver();
  EXPECT_EQ(rt.audio().playCount("Voice2"), 1);
}

TEST(SoundCues, TheLastSoundControllerSwitchWins) {
  Runtime rt(test::gameOptions());
  SceneObject *a = nullptr, *b = nullptr;
  test::loadBuilt(rt, "S", [&](World& w) {
    a = &w.create("A");
    a->add<SoundController>();
    b = &w.create("B");
    b->add<SoundController>();
  });
  EXPECT_TRUE(rt.audio().paused());
  // B is still active, yet the sound comes back: the controllers are not counted, and the latest
  // switch decides.
  a->setActive(false);
  EXPECT_FALSE(rt.audio().paused());
  EXPECT_TRUE(b->activeSelf());
}

}  // namespace
}  // namespace hauler
