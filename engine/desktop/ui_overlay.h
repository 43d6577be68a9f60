#pragma once
// The scene's UI on screen: labels, images, buttons and sliders drawn in
// their layout at any window size, the pointer routed to the topmost widget
// under it, and touch-sized driving controls while a truck is driven.
//
// A button takes the pointer when it is pressed on it: press() then, and on
// release release() and, when the pointer is still on it, click(). Each
// pointer (the mouse, or one finger of a touch screen) is followed on its
// own, so one thumb can steer while the other holds the gas. An image
// blocks the pointer for what lies beneath it, as a panel does; a label does
// not.
//
// The driving controls (steer left and right, gas, brake, hand brake) press
// the truck's own PedalButton of that kind when it has one, and otherwise
// add to the input axes the drive controller reads. A kind whose pedal the
// scene already shows as a widget of its own gets no extra control.

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "engine/desktop/frame_scene.h"
#include "platform/ref.h"
#include "platform/vehicle.h"

struct ImDrawList;

namespace hauler {

// Axis and key contributions of the touch controls this frame.
struct TouchDrive {
  float steer = 0;     // -1 .. 1
  float throttle = 0;  // -1 .. 1
  bool handBrake = false;
};

class UiOverlay {
 public:
  explicit UiOverlay(std::filesystem::path contentDir);
  UiOverlay(const UiOverlay&) = delete;
  UiOverlay& operator=(const UiOverlay&) = delete;
  ~UiOverlay();

  // Which pointer an event is from: the mouse, or a finger by its number.
  using PointerId = std::int64_t;
  static constexpr PointerId kMouse = -1;

  // Pointer events in window coordinates, against the scene as last gathered.
  void pointerDown(const FrameScene& scene, const ScreenLayout& screen, float x, float y, PointerId pointer = kMouse);
  void pointerMove(const ScreenLayout& screen, float x, float y, PointerId pointer = kMouse);
  void pointerUp(const FrameScene& scene, const ScreenLayout& screen, float x, float y, PointerId pointer = kMouse);

  // Presses and releases the truck's pedals from the held controls; returns
  // what goes to the axes instead.
  [[nodiscard]] TouchDrive applyDrive(const FrameScene& scene);

  void draw(ImDrawList& list, const FrameScene& scene, const ScreenLayout& screen);

  // The driving controls' places on the reference screen.
  [[nodiscard]] static ScreenRect controlRect(Pedal pedal);

 private:
  struct Texture {
    unsigned id = 0;
    bool loaded = false;
  };

  [[nodiscard]] Widget* topmostAt(const FrameScene& scene, const ScreenLayout& screen, float x, float y) const;
  [[nodiscard]] std::optional<Pedal> controlAt(const FrameScene& scene, const ScreenLayout& screen, float x, float y) const;
  [[nodiscard]] bool showsControl(const FrameScene& scene, Pedal pedal) const;
  void setSlider(ValueSlider& slider, const ScreenLayout& screen, float x) const;
  void drawWidget(ImDrawList& list, const Widget& w, const PixelRect& r, const ScreenLayout& screen);
  void drawControls(ImDrawList& list, const FrameScene& scene, const ScreenLayout& screen) const;
  unsigned texture(const std::string& file);

  std::filesystem::path contentDir_;
  std::map<std::string, Texture> textures_;
  [[nodiscard]] bool held(const Component& c) const;
  [[nodiscard]] bool held(Pedal pedal) const;

  std::map<PointerId, Ref<Component>> captured_;  // the button or slider each pointer holds
  std::map<PointerId, Pedal> heldControls_;
  std::map<Pedal, Ref<Component>> pressedPedals_;
};

}  // namespace hauler
