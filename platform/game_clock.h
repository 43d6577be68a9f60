#pragma once
// Game time. Elapsed time is counted in integer ticks so that waits of 0.5,
// 1 or 22.5 seconds end on the same frame in every run; float seconds are
// only handed out for the game's own arithmetic.

#include <cstdint>

namespace hauler {

using Ticks = std::int64_t;

// Divisible by the usual frame rates (24, 25, 30, 50, 60, 100, 120, 144, 240).
inline constexpr Ticks kTicksPerSecond = 7'200'000;

[[nodiscard]] Ticks secondsToTicks(double seconds);
[[nodiscard]] inline double ticksToSeconds(Ticks t) { return static_cast<double>(t) / kTicksPerSecond; }

class GameClock {
 public:
  // Scaled seconds of the current frame (0 while the time scale is 0).
  [[nodiscard]] float deltaTime() const { return static_cast<float>(ticksToSeconds(scaledDelta_)); }
  // Real seconds of the current frame, whatever the time scale.
  [[nodiscard]] float realDeltaTime() const { return static_cast<float>(ticksToSeconds(realDelta_)); }
  [[nodiscard]] float fixedDeltaTime() const { return static_cast<float>(ticksToSeconds(fixedStep_)); }
  [[nodiscard]] float timeScale() const { return timeScale_; }
  // Negative values are taken as 0.
  void setTimeScale(float scale) { timeScale_ = scale > 0 ? scale : 0; }

  [[nodiscard]] Ticks scaledNow() const { return scaledNow_; }
  [[nodiscard]] Ticks realNow() const { return realNow_; }
  [[nodiscard]] Ticks scaledDeltaTicks() const { return scaledDelta_; }
  [[nodiscard]] Ticks fixedStepTicks() const { return fixedStep_; }
  [[nodiscard]] std::int64_t frameCount() const { return frame_; }
  // Scaled seconds since the start, as float for game arithmetic.
  [[nodiscard]] float time() const { return static_cast<float>(ticksToSeconds(scaledNow_)); }

  void setFixedStep(Ticks step) { fixedStep_ = step > 0 ? step : fixedStep_; }
  // Starts a new frame of the given real length.
  void beginFrame(Ticks realDelta);

 private:
  float timeScale_ = 1.0f;
  Ticks scaledNow_ = 0, realNow_ = 0;
  Ticks scaledDelta_ = 0, realDelta_ = 0;
  Ticks fixedStep_ = kTicksPerSecond / 60;
  std::int64_t frame_ = 0;
};

}  // namespace hauler
