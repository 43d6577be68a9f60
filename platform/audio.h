#pragma once
// Sound: players on objects and the one global pause over all of them.
// Headless runs keep a journal of what was played so tests can check it; the
// desktop front-end mixes the players that are audible.

#include <string>
#include <vector>

#include "platform/assets.h"
#include "platform/component.h"

namespace hauler {

class SoundPlayer;

class AudioSystem {
 public:
  struct Entry {
    std::string object;  // the player's object
    std::string clip;
    enum class Action { Play, Pause, Stop } action;
  };

  [[nodiscard]] bool paused() const { return paused_; }
  void setPaused(bool paused) { paused_ = paused; }

  void record(const SoundPlayer& player, Entry::Action action);
  [[nodiscard]] const std::vector<Entry>& journal() const { return journal_; }
  [[nodiscard]] int playCount(std::string_view clip) const;
  void clearJournal() { journal_.clear(); }
  void setKeepJournal(bool keep) { keep_ = keep; }

 private:
  bool paused_ = false;
  bool keep_ = true;
  std::vector<Entry> journal_;
};

class SoundPlayer : public Component {
 public:
  static void describe(TypeBuilder<SoundPlayer>& t);

  // A new clip starts from its beginning on the next play(), even on a
  // paused player (only play() after pause() resumes where it stopped).
  void setClip(const SoundClip& c);
  // Starts the clip from its beginning, or resumes it after pause().
  void play();
  void pause();
  void stop();
  // Playing and not held by the global pause.
  [[nodiscard]] bool isPlaying() const;
  [[nodiscard]] bool isPaused() const { return state_ == State::Paused; }
  [[nodiscard]] float position() const { return position_; }

  // A player plays while its object is active: deactivating silences it.
  void onEnabled() override;
  void onDisabled() override;
  void onFrame() override;

  SoundClip clip;
  bool loop = false;
  float volume = 1.0f;
  // Playback speed: 2 plays the clip an octave higher in half the time
  // (kept within kMinPitch .. kMaxPitch).
  float pitch = 1.0f;
  bool playOnStart = false;  // plays each time the player becomes live

  static constexpr float kMinPitch = 0.25f, kMaxPitch = 4.0f;

 private:
  enum class State { Stopped, Playing, Paused };
  State state_ = State::Stopped;
  float position_ = 0;
};

}  // namespace hauler
