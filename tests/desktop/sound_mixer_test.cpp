// The mixer follows the scene's players: a playing clip sounds, a paused or
// stopped player, the global pause and an inactive object are silent.

#include "engine/desktop/sound_mixer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "platform/audio.h"
#include "platform/game_options.h"
#include "platform/world.h"
#include "tests/support/test_runtime.h"

namespace hauler::test {
namespace {

// Starts SoundPlayers in a real Runtime, then has a new SoundMixer sync with the world and render
// into a plain buffer, so sound is judged by sample values. The order counts: sync comes after the
// last change to a player and before mix. The buffer holds two floats per frame, hence 2 * 4096
// for 4096 frames, and this helper reduces it to its largest absolute sample.
float loudness(SoundMixer& mixer) {
  std::vector<float> out(2 * 4096);
  mixer.mix(out.data(), 4096);
  float peak = 0;
  for (float s : out) peak = std::max(peak, std::fabs(s));
  return peak;
}

struct MixCase {
  const char* name;
  // Runs between play() and the next step; an empty one leaves the player playing.
  std::function<void(Runtime&, SoundPlayer&)> act;
  bool audible;
};

class SoundMixerTest : public ::testing::TestWithParam<MixCase> {};

TEST_P(SoundMixerTest, FollowsThePlayer) {
  Runtime rt(gameOptions());
  SoundPlayer* player = nullptr;
  loadBuilt(rt, "Sound", [&](World& w) {
    player = &w.create("Horn").add<SoundPlayer>([](SoundPlayer& p) {
      p.clip = {"horn", "sounds/horn.wav", 1.0f, false};
    });
  });
  rt.step();
  player->play();
  GetParam().act(rt, *player);
  rt.step();
  SoundMixer mixer(HAULER_TEST_CONTENT_DIR, false);
  mixer.sync(rt.world());
  EXPECT_EQ(loudness(mixer) > 0.01f, GetParam().audible);
  // A silent player must hold no voice at all; loudness alone would not tell that from a voice
  // kept at zero.
  EXPECT_EQ(mixer.voiceCount(), GetParam().audible ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Players, SoundMixerTest,
    ::testing::Values(MixCase{"Playing", [](Runtime&, SoundPlayer&) {}, true},
                      MixCase{"Paused", [](Runtime&, SoundPlayer& p) { p.pause(); }, false},
                      MixCase{"Stopped", [](Runtime&, SoundPlayer& p) { p.stop(); }, false},
                      MixCase{"GlobalPause", [](Runtime& rt, SoundPlayer&) { rt.audio().setPaused(true); }, false},
                      MixCase{"ObjectInactive", [](Runtime&, SoundPlayer& p) { p.object().setActive(false); }, false}),
    [](const ::testing::TestParamInfo<MixCase>& i) { return std::string(i.param.name); });

TEST(SoundMixer, AClipThatCannotBeReadIsSilentAndTheRestStillPlays) {
  Runtime rt(gameOptions());
  loadBuilt(rt, "Sound", [](World& w) {
    w.create("Broken").add<SoundPlayer>([](SoundPlayer& p) {
      p.clip = {"broken", "sounds/missing.wav", 1.0f, true};
      p.playOnStart = true;
    });
    w.create("Coin").add<SoundPlayer>([](SoundPlayer& p) {
      p.clip = {"coin", "sounds/coin.wav", 1.0f, false};
      p.playOnStart = true;
    });
  });
  rt.step();
  SoundMixer mixer(HAULER_TEST_CONTENT_DIR, false);
  mixer.sync(rt.world());
  // Both players are set to start by themselves, but only the readable clip may get a voice.
  EXPECT_EQ(mixer.voiceCount(), 1);
  EXPECT_GT(loudness(mixer), 0.01f);
}

}  // namespace
}  // namespace hauler::test

namespace hauler::test {
namespace {

// A clip played at twice its pitch ends in half the time: both in the
// player's own position and in the samples the mixer takes from it.
TEST(SoundMixerPitch, DoublePitchPlaysTheClipInHalfTheTime) {
  Runtime rt(gameOptions());
  SoundPlayer* player = nullptr;
  loadBuilt(rt, "Sound", [&](World& w) {
    player = &w.create("Engine").add<SoundPlayer>([](SoundPlayer& p) {
      p.clip = {"engine", "sounds/engine.wav", 1.0f, false};
    });
  });
  rt.step();
  player->pitch = 2;
  player->play();
  // 0.2 seconds at pitch 2 moves the position to 0.4; the further 0.4 seconds would bring it to
  // 1.2, past the clip's end.
  rt.runSeconds(0.2);
  EXPECT_NEAR(player->position(), 0.4f, 0.05f);
  rt.runSeconds(0.4);
  EXPECT_FALSE(player->isPlaying());  // over after half a second
  // Gives the last frame above 1e-3 within one second of output. The restart and the new mixer
  // keep one measurement from carrying over into the next.
  auto framesHeard = [&](float pitch) {
    player->stop();
    player->pitch = pitch;
    player->play();
    SoundMixer mixer(HAULER_TEST_CONTENT_DIR, false);
    mixer.sync(rt.world());
    std::vector<float> out(2 * SoundMixer::kRate);
    mixer.mix(out.data(), SoundMixer::kRate);
    int last = 0;
    for (int f = 0; f < SoundMixer::kRate; ++f)
      if (std::fabs(out[static_cast<std::size_t>(f) * 2]) > 1e-3f) last = f;
    return last;
  };
  const int normal = framesHeard(1), doubled = framesHeard(2);
  // Normal pitch must fill over nine tenths of the second, or the ratio below would compare near
  // silence. The cast there keeps the division from truncating to 0.
  EXPECT_GT(normal, SoundMixer::kRate * 9 / 10);
  EXPECT_NEAR(static_cast<double>(doubled) / normal, 0.5, 0.02);
}

// The player's volumes as the mixer applies them: the menu's "Music" player
// follows the music volume, every other player the effects volume.
TEST(SoundMixer, TheStoredVolumesScaleTheMusicAndTheEffectsApart) {
  struct VolumeCase {
    const char* player;
    std::int32_t music, effects;
    float share;  // of the clip's loudness at full volume
  };
  const VolumeCase cases[] = {
      {"Music", 100, 100, 1}, {"Music", 40, 100, 0.4f}, {"Music", 0, 100, 0},
      {"Horn", 40, 100, 1},   {"Horn", 100, 50, 0.5f},  {"Horn", 100, 0, 0},
  };
  float full = 0;
  for (const VolumeCase& c : cases) {
    SCOPED_TRACE(std::string(c.player) + " " + std::to_string(c.music) + "/" + std::to_string(c.effects));
    Runtime rt(gameOptions());
    writeOption(rt.settings(), GameOption::MusicVolume, c.music);
    writeOption(rt.settings(), GameOption::EffectsVolume, c.effects);
    loadBuilt(rt, "Sound", [&](World& w) {
      w.create(c.player).add<SoundPlayer>([](SoundPlayer& p) {
        p.clip = {"horn", "sounds/horn.wav", 1.0f, false};
        p.playOnStart = true;
      });
    });
    rt.step();
    SoundMixer mixer(HAULER_TEST_CONTENT_DIR, false);
    mixer.sync(rt.world());
    const float peak = loudness(mixer);
    if (full == 0) full = peak;  // the first case is at full volume
    ASSERT_GT(full, 0.01f);
    EXPECT_NEAR(peak / full, c.share, 0.01f);
  }
}

}  // namespace
}  // namespace hauler::test
