/*
 * Keeps each player's state and play position, and journals the calls made on it. Play, pause and
 * stop change the state, while onFrame moves the position forward and ends or wraps the clip. The
 * global pause is only read here, so a held player stays in its Playing state and carries on once
 * the pause lifts.
 */
#include "platform/audio.h"

#include <algorithm>
#include <cmath>

#include "platform/world.h"

namespace hauler {

void AudioSystem::record(const SoundPlayer& player, Entry::Action action) {
  if (keep_) journal_.push_back({player.object().name(), player.clip.name, action});
}

int AudioSystem::playCount(std::string_view clip) const {
  int n = 0;
  for (const auto& e : journal_)
    if (e.action == Entry::Action::Play && e.clip == clip) ++n;
  return n;
}

void SoundPlayer::describe(TypeBuilder<SoundPlayer>& t) {
  t.field("clip", &SoundPlayer::clip)
      .field("loop", &SoundPlayer::loop)
      .field("volume", &SoundPlayer::volume)
      .field("pitch", &SoundPlayer::pitch)
      .field("playOnStart", &SoundPlayer::playOnStart)
      .method("play", &SoundPlayer::play)
      .method("pause", &SoundPlayer::pause)
      .method("stop", &SoundPlayer::stop);
}

void SoundPlayer::setClip(const SoundClip& c) {
  clip = c;
  position_ = 0;
  // A playing player stays Playing and runs the new clip from 0.
  if (state_ == State::Paused) state_ = State::Stopped;
}

void SoundPlayer::play() {
  // Calling this on a player that is already playing restarts it.
  if (state_ != State::Paused) position_ = 0;
  state_ = State::Playing;
  world().audio().record(*this, AudioSystem::Entry::Action::Play);
}

void SoundPlayer::pause() {
  if (state_ != State::Playing) return;
  state_ = State::Paused;
  world().audio().record(*this, AudioSystem::Entry::Action::Pause);
}

void SoundPlayer::stop() {
  state_ = State::Stopped;
  position_ = 0;
  world().audio().record(*this, AudioSystem::Entry::Action::Stop);
}

bool SoundPlayer::isPlaying() const { return state_ == State::Playing && !world().audio().paused(); }

void SoundPlayer::onEnabled() {
  if (playOnStart) play();
}

// Resets the fields directly instead of calling stop(), so deactivation adds no Stop entry to the
// journal.
void SoundPlayer::onDisabled() {
  state_ = State::Stopped;
  position_ = 0;
}

void SoundPlayer::onFrame() {
  if (!isPlaying()) return;
  position_ += world().clock().realDeltaTime() * std::clamp(pitch, kMinPitch, kMaxPitch);
  if (position_ < clip.length) return;
  if (loop || clip.loop) {
    // Keeps the overshoot: at length 2, position 2.5 wraps to 0.5. A zero length is caught first
    // because fmod by zero gives NaN.
    position_ = clip.length > 0 ? std::fmod(position_, clip.length) : 0;
  } else {
    state_ = State::Stopped;
    position_ = 0;
  }
}

}  // namespace hauler
