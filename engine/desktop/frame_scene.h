#pragma once
// What the front-end needs of the scene each frame, gathered in one walk over
// the objects active in the scene: the meshes, the camera and light to draw
// them with, the UI widgets in drawing order and the truck being driven.

#include <algorithm>
#include <optional>
#include <vector>

#include "engine/desktop/render/scene_renderer.h"
#include "platform/ui.h"

namespace hauler {

class VehicleDriveController;

// The screen in window coordinates and the reference screen's scale on it:
// anchors follow the window's edges, offsets and sizes scale with the smaller
// of the two ratios so that nothing leaves the screen. A portrait window is
// measured against the reference turned upright (720x1280), so its text
// stays as large as a phone held upright needs.
struct ScreenLayout {
  float width = 1280, height = 720;

  static constexpr float kReferenceWidth = 1280, kReferenceHeight = 720;
  [[nodiscard]] bool portrait() const { return height > width; }
  [[nodiscard]] float scale() const {
    if (portrait()) return std::min(width / kReferenceHeight, height / kReferenceWidth);
    return std::min(width / kReferenceWidth, height / kReferenceHeight);
  }
};

struct PixelRect {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  [[nodiscard]] bool contains(float x, float y) const { return x >= x0 && x < x1 && y >= y0 && y < y1; }
};

[[nodiscard]] PixelRect place(const ScreenRect& r, const ScreenLayout& screen);

// A widget with the layer it draws at: its own, or a higher one of a widget
// above it in the hierarchy, so a panel's buttons stay on their panel.
struct PlacedWidget {
  Widget* widget;
  int layer;
};

enum class Pedal;

// A driving control on screen this frame.
struct ShownControl {
  Pedal pedal;
  PixelRect rect;
};

struct FrameScene {
  SceneDraw draw;
  std::vector<PlacedWidget> widgets;          // bottom to top
  VehicleDriveController* vehicle = nullptr;  // the first live one
  // The truck can be driven: its controller is live, its body not frozen
  // by a scene and the game's time runs.
  bool drivable = false;

  // The screen plan (UiOverlay::layOut): each widget's rectangle, the layer
  // of the topmost panel backdrop (widgets below it are covered and take no
  // pointer) and the driving controls shown.
  std::vector<PixelRect> rects;
  int coverLayer = 0;
  std::vector<ShownControl> controls;
  // The on-screen steering wheel, when the player steers with it.
  std::optional<PixelRect> wheel;
};

[[nodiscard]] FrameScene gatherScene(const World& world);

}  // namespace hauler
