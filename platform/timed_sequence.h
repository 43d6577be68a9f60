#pragma once
// Timed sequences: C++20 coroutines owned by a component. A sequence runs at
// once up to its first wait, then resumes between frames when its wait has
// ended. It ends for good when its object stops being active in the scene or
// is destroyed; disabling only the component does not stop it.
//
//   TimedSequence Fuelling() {
//     co_await waitSeconds(8);      // scaled game time: stalls at time scale 0
//     co_await waitRealSeconds(4);  // real time
//     co_await nextFrame();
//   }
//   startSequence(Fuelling());

#include <cstdint>
#include <exception>
#include <utility>

#include "platform/coroutine.h"
#include "platform/game_clock.h"

namespace hauler {

class TimedSequence {
 public:
  enum class Wait { None, Scaled, Real, Frame };

  struct promise_type {
    const GameClock* clock = nullptr;
    Wait wait = Wait::None;
    Ticks due = 0;
    std::int64_t frame = 0;

    TimedSequence get_return_object() { return TimedSequence(Handle::from_promise(*this)); }
    coro::suspend_always initial_suspend() noexcept { return {}; }
    coro::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { std::terminate(); }

    // Whether the current wait has ended, by the clock of this frame.
    [[nodiscard]] bool ready() const;
  };
  using Handle = coro::coroutine_handle<promise_type>;

  TimedSequence(TimedSequence&& o) noexcept : h_(std::exchange(o.h_, {})) {}
  TimedSequence& operator=(TimedSequence&& o) noexcept {
    if (this != &o) {
      if (h_) h_.destroy();
      h_ = std::exchange(o.h_, {});
    }
    return *this;
  }
  TimedSequence(const TimedSequence&) = delete;
  TimedSequence& operator=(const TimedSequence&) = delete;
  ~TimedSequence() {
    if (h_) h_.destroy();
  }

  // Hands the coroutine to the scheduler.
  [[nodiscard]] Handle release() { return std::exchange(h_, {}); }

 private:
  explicit TimedSequence(Handle h) : h_(h) {}
  Handle h_;
};

struct SecondsWait {
  Ticks ticks;
  TimedSequence::Wait kind;

  bool await_ready() const noexcept { return false; }
  void await_suspend(TimedSequence::Handle h) const noexcept {
    auto& p = h.promise();
    p.wait = kind;
    p.due = (kind == TimedSequence::Wait::Real ? p.clock->realNow() : p.clock->scaledNow()) + ticks;
  }
  void await_resume() const noexcept {}
};

struct FrameWait {
  bool await_ready() const noexcept { return false; }
  void await_suspend(TimedSequence::Handle h) const noexcept {
    auto& p = h.promise();
    p.wait = TimedSequence::Wait::Frame;
    p.frame = p.clock->frameCount();
  }
  void await_resume() const noexcept {}
};

// Waits in scaled game seconds (stalls while the time scale is 0).
[[nodiscard]] inline SecondsWait waitSeconds(double seconds) {
  return {secondsToTicks(seconds), TimedSequence::Wait::Scaled};
}
// Waits in real seconds, whatever the time scale.
[[nodiscard]] inline SecondsWait waitRealSeconds(double seconds) {
  return {secondsToTicks(seconds), TimedSequence::Wait::Real};
}
// Resumes on the next frame.
[[nodiscard]] inline FrameWait nextFrame() { return {}; }

inline bool TimedSequence::promise_type::ready() const {
  switch (wait) {
    case Wait::Scaled: return clock->scaledNow() >= due;
    case Wait::Real: return clock->realNow() >= due;
    case Wait::Frame: return clock->frameCount() > frame;
    case Wait::None: return true;
  }
  return true;
}

}  // namespace hauler
