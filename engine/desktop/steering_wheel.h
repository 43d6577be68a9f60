#pragma once
// The on-screen steering wheel of the touch controls: a finger (or the
// mouse) takes hold of it anywhere on its rim or face and turns it about its
// centre, clockwise to the right; the turn is the steering, full lock at
// kFullTurnDegrees either way. Let go, it springs back to the middle at
// kReturnDegreesPerSecond, as a real wheel's caster brings it back.

#include <cstdint>
#include <optional>

#include "engine/desktop/frame_scene.h"

struct ImDrawList;

namespace hauler {

class SteeringWheel {
 public:
  using PointerId = std::int64_t;
  static constexpr float kFullTurnDegrees = 120;
  static constexpr float kReturnDegreesPerSecond = 400;

  // Takes hold when the point is on the wheel (the circle in `rect`) and no
  // other pointer has it; true then.
  bool grab(PointerId pointer, const PixelRect& rect, float x, float y);
  // Turns the wheel with the pointer holding it; other pointers do nothing.
  void move(PointerId pointer, float x, float y);
  void release(PointerId pointer);
  // Lets go whatever holds it (the wheel left the screen).
  void drop();
  // Springs back over `seconds` while not held.
  void advance(float seconds);

  [[nodiscard]] bool held() const { return pointer_.has_value(); }
  [[nodiscard]] float angleDegrees() const { return angle_; }
  [[nodiscard]] float steer() const { return angle_ / kFullTurnDegrees; }

  void draw(ImDrawList& list, const PixelRect& rect, float scale) const;

 private:
  std::optional<PointerId> pointer_;
  float centreX_ = 0, centreY_ = 0, grabRadius_ = 0;
  float lastPointerDegrees_ = 0;  // the pointer's bearing about the centre when last seen
  float angle_ = 0;               // + clockwise on screen
};

}  // namespace hauler
