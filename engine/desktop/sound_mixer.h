#pragma once
// Sound on an SDL2 audio device: every frame the mixer follows the scene's
// players (what plays, from where, how loud, looping or not, the global
// pause) and mixes their clips, loaded from the content folder's WAV files.
// The device is opened on a thread of its own, off the path to the first
// frame (probing a sound system that is not there takes tens of
// milliseconds); until it is open, and without one, the game runs silent and
// the same either way (no device: one line on stderr says why).

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace hauler {

class World;
class SoundPlayer;

class SoundMixer {
 public:
  static constexpr int kRate = 48000;
  static constexpr int kChannels = 2;

  // openDevice false: no device, the mixer is only driven by mix() (tests).
  SoundMixer(std::filesystem::path contentDir, bool openDevice);
  SoundMixer(const SoundMixer&) = delete;
  SoundMixer& operator=(const SoundMixer&) = delete;
  // Waits for the opening thread, then closes the device.
  ~SoundMixer();

  // Follows the players of the world; call once a frame.
  void sync(const World& world);
  // Mixes the next frames of interleaved stereo into out (the device's
  // callback, or a test).
  void mix(float* out, int frames);
  [[nodiscard]] int voiceCount() const;

 private:
  struct Clip {
    std::vector<float> samples;  // interleaved stereo at kRate
    [[nodiscard]] std::int64_t frames() const { return static_cast<std::int64_t>(samples.size() / kChannels); }
  };
  struct Voice {
    std::shared_ptr<const Clip> clip;
    double cursor = 0;  // in frames, fractional: a pitch other than 1 steps between samples
    float volume = 1;
    float pitch = 1;
    bool loop = false;
    float lastPosition = 0;  // the player's position when last seen
  };

  std::shared_ptr<const Clip> clip(const std::string& file);
  // On the opening thread: the audio subsystem and the device, or a line
  // saying why there is no sound.
  void openDevice();

  std::filesystem::path contentDir_;
  std::uint32_t device_ = 0;  // written by the opening thread alone, read after it has ended
  std::thread opener_;
  std::map<std::string, std::shared_ptr<const Clip>> clips_;
  mutable std::mutex mutex_;
  std::map<const SoundPlayer*, Voice> voices_;
};

}  // namespace hauler
