// Widgets and ads keep their places at any window size: anchors follow the
// window's edges, offsets and sizes scale with the smaller ratio.

#include <gtest/gtest.h>

#include "engine/desktop/ad_overlay.h"
#include "engine/desktop/frame_scene.h"

namespace hauler {
namespace {

struct PlaceCase {
  ScreenLayout screen;
  ScreenRect rect;
  PixelRect want;
};

TEST(ScreenLayout, PlacesRectanglesByAnchorOffsetAndScale) {
  const PlaceCase cases[] = {
      {{1280, 720}, {0.5f, 0.5f, 0, 0, 260, 90}, {510, 315, 770, 405}},
      {{2560, 1440}, {0.5f, 0.5f, 0, 0, 260, 90}, {1020, 630, 1540, 810}},
      // A wide window: the height sets the scale, the anchor follows the right edge.
      {{2560, 720}, {1, 1, -80, -70, 120, 70}, {2420, 615, 2540, 685}},
      // A portrait window is measured against the reference turned upright.
      {{405, 720}, {0, 0, 90, 60, 140, 60}, {11.25f, 16.875f, 90, 50.625f}},
  };
  for (const PlaceCase& c : cases) {
    const PixelRect r = place(c.rect, c.screen);
    EXPECT_FLOAT_EQ(r.x0, c.want.x0);
    EXPECT_FLOAT_EQ(r.y0, c.want.y0);
    EXPECT_FLOAT_EQ(r.x1, c.want.x1);
    EXPECT_FLOAT_EQ(r.y1, c.want.y1);
  }
}

TEST(ScreenLayout, BannersSitAgainstTheirEdges) {
  const ScreenLayout screen;
  const AdDimensions banner = dimensionsOf(AdSize::Banner);
  const struct {
    AdPosition position;
    PixelRect want;
  } cases[] = {
      {AdPosition::Top, {480, 0, 800, 50}},
      {AdPosition::TopLeft, {0, 0, 320, 50}},
      {AdPosition::BottomRight, {960, 670, 1280, 720}},
      {AdPosition::Center, {480, 335, 800, 385}},
  };
  for (const auto& c : cases) {
    const PixelRect r = place(AdOverlay::bannerRect(c.position, banner), screen);
    EXPECT_FLOAT_EQ(r.x0, c.want.x0) << adPositionName(c.position);
    EXPECT_FLOAT_EQ(r.y0, c.want.y0) << adPositionName(c.position);
    EXPECT_FLOAT_EQ(r.x1, c.want.x1) << adPositionName(c.position);
    EXPECT_FLOAT_EQ(r.y1, c.want.y1) << adPositionName(c.position);
  }
}

}  // namespace
}  // namespace hauler
