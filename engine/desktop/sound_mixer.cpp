/*
 * Plays the scene's sounds by mixing them in SDL's audio callback. sync builds a voice for each
 * playing SoundPlayer that has a usable clip, loading and caching the samples through clip, and
 * swaps the new set in; mix walks those voices and adds their samples into the output. The
 * callback can run on another thread than sync, so voices_ is touched only under mutex_. Outside
 * the browser the device opens on its own thread, and if that fails the mixer carries on without
 * output.
 */
#include "engine/desktop/sound_mixer.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/content_file.h"
#include "platform/audio.h"
#include "platform/game_options.h"
#include "platform/world.h"

namespace hauler {

namespace {

void callback(void* self, Uint8* stream, int bytes) {
  static_cast<SoundMixer*>(self)->mix(reinterpret_cast<float*>(stream),
                                      bytes / static_cast<int>(sizeof(float) * SoundMixer::kChannels));
}

// A player that jumped back while playing was started again from the top.
constexpr float kRestartJump = 0.05f;

}  // namespace

SoundMixer::SoundMixer(std::filesystem::path contentDir, bool openDevice) : contentDir_(std::move(contentDir)) {
  if (!openDevice) return;
#ifdef __EMSCRIPTEN__
  // The browser build has no threads; its audio context opens at once.
  this->openDevice();
#else
  opener_ = std::thread([this] { this->openDevice(); });
#endif
}

void SoundMixer::openDevice() {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    std::fprintf(stderr, "hauler: no audio device (%s); the game runs silent\n", SDL_GetError());
    return;
  }
  SDL_AudioSpec want{}, have{};
  want.freq = kRate;
  want.format = AUDIO_F32SYS;
  want.channels = kChannels;
  want.samples = 1024;
  want.callback = callback;
  want.userdata = this;
  // The last 0 allows no change of format, so SDL converts for the hardware and mix can rely on
  // float samples at kRate.
  const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (device == 0) {
    std::fprintf(stderr, "hauler: no audio device (%s); the game runs silent\n", SDL_GetError());
    // Undone here because the destructor returns early when device_ is 0.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return;
  }
  device_ = device;
  // The callback mixes under the voices' lock, so it may start at once.
  SDL_PauseAudioDevice(device, 0);
}

SoundMixer::~SoundMixer() {
  // The opener writes device_, so it must end before device_ is read. Closing the device then
  // stops the callback before the members it uses are destroyed.
  if (opener_.joinable()) opener_.join();
  if (device_ == 0) return;
  SDL_CloseAudioDevice(device_);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

std::shared_ptr<const SoundMixer::Clip> SoundMixer::clip(const std::string& file) {
  // Failures are cached too, as null, so a bad file is read and reported once.
  if (auto it = clips_.find(file); it != clips_.end()) return it->second;
  std::shared_ptr<Clip> loaded;
  SDL_AudioSpec format{};
  Uint8* data = nullptr;
  Uint32 length = 0;
  const ContentFile read = readContentFile(contentDir_, file);
  SDL_RWops* source = read.ok() ? SDL_RWFromConstMem(read.bytes.data(), static_cast<int>(read.bytes.size())) : nullptr;
  if (source != nullptr && SDL_LoadWAV_RW(source, 1, &format, &data, &length)) {
    SDL_AudioCVT cvt{};
    if (SDL_BuildAudioCVT(&cvt, format.format, format.channels, format.freq, AUDIO_F32SYS, kChannels, kRate) >= 0) {
      // SDL converts in place, so the buffer must hold the largest stage: mono 16-bit to stereo
      // float alone takes four times the bytes.
      std::vector<Uint8> buffer(static_cast<std::size_t>(length) * static_cast<std::size_t>(std::max(1, cvt.len_mult)));
      std::memcpy(buffer.data(), data, length);
      cvt.buf = buffer.data();
      cvt.len = static_cast<int>(length);
      if (cvt.needed == 0 || SDL_ConvertAudio(&cvt) == 0) {
        loaded = std::make_shared<Clip>();
        const std::size_t bytes = cvt.needed ? static_cast<std::size_t>(cvt.len_cvt) : length;
        loaded->samples.resize(bytes / sizeof(float));
        std::memcpy(loaded->samples.data(), buffer.data(), loaded->samples.size() * sizeof(float));
      }
    }
    SDL_FreeWAV(data);
  }
  if (!loaded)
    std::fprintf(stderr, "hauler: cannot read the sound %s\n",
                 read.ok() ? ((contentDir_ / file).string() + ": " + SDL_GetError()).c_str() : read.error.c_str());
  clips_[file] = loaded;
  return loaded;
}

namespace {
constexpr std::string_view kMusicObject = "Music";
}  // namespace

void SoundMixer::sync(const World& world) {
  // Filled before the lock is taken, since clip may read and convert a file and the audio callback
  // would have to wait for it.
  std::map<const SoundPlayer*, Voice> next;
  // The player's volumes: music is the menu's "Music" player, the rest are effects.
  const StoredSettings* store = world.services().settings;
  const float musicVolume = store ? static_cast<float>(readOption(*store, GameOption::MusicVolume)) / 100 : 1;
  const float effectsVolume = store ? static_cast<float>(readOption(*store, GameOption::EffectsVolume)) / 100 : 1;
  for (Component* c : world.componentsOf<SoundPlayer>()) {
    const auto* p = static_cast<const SoundPlayer*>(c);
    // A player skipped here gets no entry in next, so its sound ends at the swap.
    if (!p->live() || !p->isPlaying() || p->clip.file.empty()) continue;
    std::shared_ptr<const Clip> data = clip(p->clip.file);
    if (!data || data->frames() == 0) continue;
    Voice v;
    v.clip = data;
    v.volume = std::clamp(p->volume, 0.0f, 1.0f) * (p->object().name() == kMusicObject ? musicVolume : effectsVolume);
    v.loop = p->loop || p->clip.loop;
    v.lastPosition = p->position();
    v.pitch = std::clamp(p->pitch, SoundPlayer::kMinPitch, SoundPlayer::kMaxPitch);
    v.cursor = static_cast<double>(p->position()) * kRate;
    next[p] = v;
  }
  std::lock_guard lock(mutex_);
  for (auto& [player, v] : next) {
    // For a one-shot, going from 3.00 to 2.97 s is within the 0.05 tolerance, while 3.00 to 0.01
    // counts as a restart. Loops are not tested for jumps.
    auto old = voices_.find(player);
    // A voice already sounding keeps its own place, so the sound does not
    // stutter with the frame rate; a restart begins it anew.
    const bool restarted = old == voices_.end() || old->second.clip != v.clip ||
                           (!v.loop && v.lastPosition + kRestartJump < old->second.lastPosition);
    // Only the cursor is carried over; volume, pitch and loop take their new values.
    if (!restarted) v.cursor = old->second.cursor;
  }
  voices_ = std::move(next);
}

void SoundMixer::mix(float* out, int frames) {
  std::fill(out, out + static_cast<std::ptrdiff_t>(frames) * kChannels, 0.0f);
  std::lock_guard lock(mutex_);
  for (auto& [player, v] : voices_) {
    const auto length = static_cast<double>(v.clip->frames());
    for (int f = 0; f < frames; ++f) {
      if (v.cursor >= length) {
        if (!v.loop) break;
        // The remainder carries the overshoot into the next pass: with 1000 frames, a cursor of
        // 1000.5 resumes at 0.5. sync drops empty clips, so length is above zero.
        v.cursor = std::fmod(v.cursor, length);
      }
      // Between two samples by the cursor's fraction (the next wraps round
      // for a loop and holds at the end otherwise).
      const auto i = static_cast<std::int64_t>(v.cursor);
      const std::int64_t j = i + 1 < v.clip->frames() ? i + 1 : (v.loop ? 0 : i);
      // A cursor of 10.25 gives t = 0.25: three quarters of frame 10 and one quarter of frame 11.
      const auto t = static_cast<float>(v.cursor - static_cast<double>(i));
      const float* a = &v.clip->samples[static_cast<std::size_t>(i) * kChannels];
      const float* b = &v.clip->samples[static_cast<std::size_t>(j) * kChannels];
      out[f * kChannels] += (a[0] + (b[0] - a[0]) * t) * v.volume;
      out[f * kChannels + 1] += (a[1] + (b[1] - a[1]) * t) * v.volume;
      v.cursor += v.pitch;
    }
  }
  // Clamped after the sum: two voices at 0.8 give 1, not 1.6.
  for (int i = 0; i < frames * kChannels; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

int SoundMixer::voiceCount() const {
  // A one-shot that has run out still counts until a sync drops it.
  std::lock_guard lock(mutex_);
  return static_cast<int>(voices_.size());
}

}  // namespace hauler
