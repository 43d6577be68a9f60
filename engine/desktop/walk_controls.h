#pragma once
// The on-foot controls on screen, shown while the game holds the pointer for
// looking about (the driver walking to his truck) and no truck can be
// driven: a stick under the left thumb for the "Horizontal" and "Vertical"
// axes; JUMP ("Space"), RUN ("Left Shift", held) and CROUCH ("C", held)
// under the right thumb; and a finger dragged anywhere else on the right
// half turns and tilts the view ("Mouse X", "Mouse Y"), as the mouse does.
// They are laid out clear of the banners and of the scene's own widgets.

#include <cstdint>
#include <map>
#include <vector>

#include "engine/desktop/frame_scene.h"
#include "engine/translations.h"

struct ImDrawList;

namespace hauler {

class InputState;

// What the walk controls add to the driving controls' share this frame.
struct WalkDrive {
  float x = 0, y = 0;  // the stick, each -1 .. 1
  bool jump = false;   // JUMP held (the key the hand brake also uses)
  float lookX = 0, lookY = 0;
};

class WalkControls {
 public:
  enum class Part { Stick, Jump, Run, Crouch };
  using PointerId = std::int64_t;

  // Shown or not this frame, and where: they show while the game holds the
  // pointer, no truck can be driven and no panel is up, around the banners
  // and the widgets on screen (the scene as UiOverlay::layOut planned it).
  void layOut(const FrameScene& scene, const InputState& input, const ScreenLayout& screen,
              const std::vector<PixelRect>& banners);
  [[nodiscard]] bool shown() const { return shown_; }
  [[nodiscard]] PixelRect rect(Part part) const { return rects_[static_cast<std::size_t>(part)]; }
  // A part's place on the landscape reference screen, and its label.
  [[nodiscard]] static ScreenRect authoredRect(Part part);
  [[nodiscard]] static const char* labelOf(Part part);
  static constexpr Part kParts[] = {Part::Stick, Part::Jump, Part::Run, Part::Crouch};

  // True when the controls take the pointer (a part, or a look drag).
  bool pointerDown(float x, float y, PointerId pointer);
  void pointerMove(float x, float y, PointerId pointer);
  void pointerUp(PointerId pointer);

  // Presses and releases RUN's and CROUCH's keys; returns the rest.
  [[nodiscard]] WalkDrive apply(InputState& input);

  void draw(ImDrawList& list, const ScreenLayout& screen, const Translations& texts) const;

 private:
  struct Held {
    Part part;
    bool look = false;
    float x = 0, y = 0;  // where the pointer is (a look drag: where it was last)
  };
  [[nodiscard]] bool holds(Part part) const;
  [[nodiscard]] WalkDrive stick() const;
  void setKey(InputState& input, const char* key, bool held, bool& was) const;

  bool shown_ = false;
  ScreenLayout screen_;
  PixelRect rects_[4];
  std::map<PointerId, Held> held_;
  float lookX_ = 0, lookY_ = 0;  // dragged since the last frame, in axis units
  bool runHeld_ = false, crouchHeld_ = false;
};

}  // namespace hauler
