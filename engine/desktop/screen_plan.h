#pragma once
// Where the widgets go on this screen, around the banners the ad networks
// show. Banners keep their positions and sizes; the game's own widgets are
// laid out around them:
//   1. each widget at its authored place (anchor, offset and size scaled to
//      the screen; a backdrop the size of the reference screen covers the
//      whole screen);
//   2. when the widgets are wider than the screen (a portrait window), all
//      of them are drawn together toward the middle;
//   3. controls (buttons, sliders, the driving controls), then HUD items
//      (labels), each moved the least distance that takes it clear of the
//      banners and of the controls and HUD items already placed, staying on
//      screen, and made smaller only when no move clears it;
//   4. decorations (images) lying on a control move with it, so a padlock
//      stays on its level button.
// Only what lies at or above the topmost panel backdrop takes part: a panel
// covers the screen beneath it.

#include <vector>

#include "engine/desktop/frame_scene.h"

namespace hauler {

enum class PlanRole { Backdrop, Decoration, Hud, Control };

struct PlanEntry {
  ScreenRect rect;
  PlanRole role = PlanRole::Control;
};

// The rectangles of the entries, in their order.
[[nodiscard]] std::vector<PixelRect> planScreen(const ScreenLayout& screen, const std::vector<PixelRect>& banners,
                                                const std::vector<PlanEntry>& entries);

[[nodiscard]] bool overlaps(const PixelRect& a, const PixelRect& b);

// The role a widget plays in the plan: buttons and sliders are controls,
// labels with text HUD items, images decorations, and an image covering a
// large part of the screen a panel's backdrop.
[[nodiscard]] PlanRole roleOf(const Widget& widget);

// The widgets of the frame that take part (at or above the topmost backdrop's
// layer), bottom to top.
[[nodiscard]] std::vector<PlacedWidget> modalWidgets(const FrameScene& scene);

}  // namespace hauler
