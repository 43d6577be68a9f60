#pragma once
// The scene's UI on screen: labels, images, buttons and sliders drawn in
// their layout at any window size, the pointer routed to the topmost widget
// under it, and touch-sized driving controls while a truck is driven.
//
// A button takes the pointer when it is pressed on it: press() then, and on
// release release() and, when the pointer is still on it, click(). An image
// blocks the pointer for what lies beneath it, as a panel does; a label does
// not.
//
// The driving controls (steer left and right, gas, brake, hand brake) press
// the truck's own PedalButton of that kind when it has one, and otherwise
// add to the input axes the drive controller reads. A kind whose pedal the
// scene already shows as a widget of its own gets no extra control. The
// player's touch controls choose the steering: the two buttons, an
// on-screen wheel in their place (steering_wheel.h), or none when the
// device's tilt steers.

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/desktop/frame_scene.h"
#include "engine/desktop/steering_wheel.h"
#include "engine/translations.h"
#include "platform/game_options.h"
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

  // Plans the scene's widgets and the driving controls on this screen
  // around the banners showing (engine/desktop/screen_plan.h); the pointer
  // and the drawing then use the plan.
  void layOut(FrameScene& scene, const ScreenLayout& screen, const std::vector<PixelRect>& banners) const;

  // Which pointer an event is from: the mouse, or a finger by its number.
  using PointerId = std::int64_t;
  static constexpr PointerId kMouse = -1;

  // Pointer events in window coordinates, against the scene as last laid
  // out. Each pointer holds what it pressed on its own, so one finger can
  // steer while another holds the gas.
  void pointerDown(const FrameScene& scene, const ScreenLayout& screen, float x, float y, PointerId pointer = kMouse);
  void pointerMove(const FrameScene& scene, const ScreenLayout& screen, float x, float y, PointerId pointer = kMouse);
  void pointerUp(const FrameScene& scene, const ScreenLayout& screen, float x, float y, PointerId pointer = kMouse);

  // Presses and releases the truck's pedals from the held controls; returns
  // what goes to the axes instead. The wheel springs back over `seconds`.
  [[nodiscard]] TouchDrive applyDrive(const FrameScene& scene, float seconds = 0);
  // How the touch controls steer, from the next layOut on.
  void setScheme(ControlScheme scheme) { scheme_ = scheme; }
  [[nodiscard]] const SteeringWheel& wheel() const { return wheel_; }

  void draw(ImDrawList& list, const FrameScene& scene, const ScreenLayout& screen);
  // The player's language for every text drawn.
  void setTranslations(Translations texts) { texts_ = std::move(texts); }

  // The driving controls' authored places on the reference screen, and
  // their labels.
  [[nodiscard]] static ScreenRect controlRect(Pedal pedal);
  [[nodiscard]] static const char* labelOf(Pedal pedal);
  [[nodiscard]] static ScreenRect wheelRect();

 private:
  Translations texts_;

  struct Texture {
    unsigned id = 0;
    bool loaded = false;
  };

  [[nodiscard]] Widget* topmostAt(const FrameScene& scene, const ScreenLayout& screen, float x, float y) const;
  [[nodiscard]] std::optional<Pedal> controlAt(const FrameScene& scene, float x, float y) const;
  [[nodiscard]] bool showsControl(const FrameScene& scene, Pedal pedal) const;
  [[nodiscard]] static PixelRect rectOf(const FrameScene& scene, const Widget& w, const ScreenLayout& screen);
  void setSlider(const FrameScene& scene, ValueSlider& slider, const ScreenLayout& screen, float x) const;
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

  ControlScheme scheme_ = ControlScheme::Buttons;
  SteeringWheel wheel_;
};

}  // namespace hauler
