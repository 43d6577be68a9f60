/*
 * Converts seconds to ticks and moves the real and the scaled clock on by one frame.
 */
#include "platform/game_clock.h"

#include <cmath>

namespace hauler {

Ticks secondsToTicks(double seconds) {
  return static_cast<Ticks>(std::llround(seconds * static_cast<double>(kTicksPerSecond)));
}

void GameClock::beginFrame(Ticks realDelta) {
  ++frame_;
  realDelta_ = realDelta;
  // At scale 1 the delta is taken as it is, so no rounding parts the two clocks; at 0.5, 120000
  // ticks become 60000.
  scaledDelta_ =
      timeScale_ == 1.0f ? realDelta : static_cast<Ticks>(std::llround(static_cast<double>(realDelta) * timeScale_));
  realNow_ += realDelta_;
  scaledNow_ += scaledDelta_;
}

}  // namespace hauler
