/*
 * Turns the state of the two ad networks into rectangles, pictures and pointer hits. It keeps no
 * ad state: each call asks the networks afresh, so drawing and hit testing share the same
 * rectangles from bannerRect and closeRect, which place() maps to the given screen. Presses and
 * the back key become actions that act() passes to the networks.
 */
#include "engine/desktop/ad_overlay.h"

#include <imgui.h>

#include <algorithm>
#include <string>

namespace hauler {

namespace {

ImU32 rgba(Color c) { return ImGui::ColorConvertFloat4ToU32({c.r, c.g, c.b, c.a}); }

// No wrapping is asked for, so text wider than the box spills out equally on both sides. In a box
// from x 100 to 420, text 120 wide starts at (520 - 120) / 2 = 200.
void centredText(ImDrawList& list, const PixelRect& r, const std::string& text, float size, ImU32 colour) {
  ImFont* font = ImGui::GetFont();
  const ImVec2 extent = font->CalcTextSizeA(size, FLT_MAX, 0, text.c_str());
  list.AddText(font, size, {(r.x0 + r.x1 - extent.x) / 2, (r.y0 + r.y1 - extent.y) / 2}, colour, text.c_str());
}

void drawBanner(ImDrawList& list, const ScreenLayout& screen, AdPosition position, AdDimensions size, Color colour,
                const std::string& label) {
  const PixelRect r = place(AdOverlay::bannerRect(position, size), screen);
  list.AddRectFilled({r.x0, r.y0}, {r.x1, r.y1}, rgba(colour));
  list.AddRect({r.x0, r.y0}, {r.x1, r.y1}, rgba({0.1f, 0.1f, 0.1f, 1}), 0, 0, 2);
  // The label shrinks with a low box: at scale 1, one 40 pixels high gets size 16, not 18.
  centredText(list, r, label, std::min(18 * screen.scale(), (r.y1 - r.y0) * 0.4f), rgba({0.1f, 0.1f, 0.1f, 1}));
}

}  // namespace

ScreenRect AdOverlay::bannerRect(AdPosition position, AdDimensions size) {
  const auto w = static_cast<float>(size.width), h = static_cast<float>(size.height);
  struct Corner {
    float ax, ay, sx, sy;  // anchor, and which way the box sits from it
  };
  Corner c{0.5f, 0, 0, 1};
  switch (position) {
    case AdPosition::Top: c = {0.5f, 0, 0, 1}; break;
    case AdPosition::TopLeft: c = {0, 0, 1, 1}; break;
    case AdPosition::TopRight: c = {1, 0, -1, 1}; break;
    case AdPosition::Bottom: c = {0.5f, 1, 0, -1}; break;
    case AdPosition::BottomLeft: c = {0, 1, 1, -1}; break;
    case AdPosition::BottomRight: c = {1, 1, -1, -1}; break;
    case AdPosition::Center: c = {0.5f, 0.5f, 0, 0}; break;
  }
  // The offset runs from the anchor to the box's centre, so half the size keeps the box flush with
  // its edge. A 320 by 50 banner at BottomRight gets -160, -25.
  return {c.ax, c.ay, c.sx * w / 2, c.sy * h / 2, w, h};
}

// Centred 80 left of and 55 below the top right corner, which leaves a margin of 20 on both sides.
ScreenRect AdOverlay::closeRect() { return {1, 0, -80, 55, 120, 70}; }

bool AdOverlay::covering() const { return primary_.fullScreenAd() || secondary_.fullScreenPlacement(); }

bool AdOverlay::pointerDown(const ScreenLayout& screen, float x, float y) {
  // A cover takes the press wherever it lands, so banners beneath it are not tested.
  if (covering()) {
    act(place(closeRect(), screen).contains(x, y) ? AdAction::CloseFullScreen : AdAction::ClickFullScreen);
    return true;
  }
  // Tested before the primary banners because draw() paints this one over them.
  if (auto b = secondary_.banner();
      b && b->visible && place(bannerRect(b->position, dimensionsOf(AdSize::Banner)), screen).contains(x, y)) {
    act(AdAction::ClickBanner);
    return true;
  }
  // A press here is kept from the game but causes no action.
  for (const auto& b : primary_.banners())
    if (b.visible && place(bannerRect(b.position, dimensionsOf(b.size)), screen).contains(x, y)) return true;
  return false;
}

std::vector<PixelRect> AdOverlay::visibleBanners(const ScreenLayout& screen) const {
  std::vector<PixelRect> out;
  for (const auto& b : primary_.banners())
    if (b.visible) out.push_back(place(bannerRect(b.position, dimensionsOf(b.size)), screen));
  if (auto b = secondary_.banner(); b && b->visible)
    out.push_back(place(bannerRect(b->position, dimensionsOf(AdSize::Banner)), screen));
  return out;
}

bool AdOverlay::back() {
  if (!covering()) return false;
  act(AdAction::CloseFullScreen);
  return true;
}

// The observer hears only of actions that performAdAction reports as done.
void AdOverlay::act(AdAction action) {
  if (performAdAction(primary_, secondary_, action) && observer_) observer_(action);
}

void AdOverlay::draw(ImDrawList& list, const ScreenLayout& screen) const {
  for (const auto& b : primary_.banners())
    if (b.visible)
      drawBanner(list, screen, b.position, dimensionsOf(b.size), kPrimaryBanner,
                 "Ad " + std::string(adSizeName(b.size)) + " (primary)");
  if (auto b = secondary_.banner(); b && b->visible)
    drawBanner(list, screen, b->position, dimensionsOf(AdSize::Banner), kSecondaryBanner,
               "Ad banner " + b->placementId + " (secondary)");

  std::string title;
  // If both networks hold a full-screen ad, the primary one gives the title.
  if (auto ad = primary_.fullScreenAd())
    title = std::string(ad->kind == SimulatedPrimaryNetwork::AdKind::Rewarded ? "Rewarded ad" : "Interstitial ad") +
            " (primary) " + ad->adUnitId;
  else if (auto placement = secondary_.fullScreenPlacement())
    title = "Video ad (secondary) " + *placement;
  if (title.empty()) return;
  const PixelRect all{0, 0, screen.width, screen.height};
  list.AddRectFilled({0, 0}, {screen.width, screen.height}, rgba(kFullScreen));
  centredText(list, all, title, 28 * screen.scale(), rgba({0.9f, 0.9f, 0.9f, 1}));
  const PixelRect close = place(closeRect(), screen);
  list.AddRectFilled({close.x0, close.y0}, {close.x1, close.y1}, rgba({0.85f, 0.2f, 0.2f, 1}), 8 * screen.scale());
  centredText(list, close, "Close", 26 * screen.scale(), rgba({1, 1, 1, 1}));
}

}  // namespace hauler
