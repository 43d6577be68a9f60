/*
 * Turns authored widget rectangles into pixel rectangles that keep clear of the banners and of one
 * another. planScreen places and squeezes all entries first, then settles controls and labels one
 * at a time through placeClear; each settled rectangle joins the obstacles, so within a role the
 * earlier entry has first choice of room. Decorations come last, carried along by comparing where
 * their control stood before and after. planScreen does not call roleOf or modalWidgets: they
 * prepare its input by naming roles and choosing which widgets take part.
 */
#include "engine/desktop/screen_plan.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace hauler {

namespace {

constexpr float kGap = 4;                // px between a moved widget and what it avoids
constexpr float kEdgeMargin = 6;         // px kept free at the screen's sides when squeezing
constexpr float kBackdropShare = 0.15f;  // of the reference screen's area
constexpr int kMoveRounds = 4;
// Steps 0 to 4 give five sizes, the smallest 0.85^4, about 52% of the full width and height.
constexpr int kShrinkSteps = 4;
constexpr float kShrinkFactor = 0.85f;

bool fillsReference(const ScreenRect& r) {
  return r.width >= ScreenLayout::kReferenceWidth && r.height >= ScreenLayout::kReferenceHeight;
}

PixelRect moved(PixelRect r, float dx, float dy) { return {r.x0 + dx, r.y0 + dy, r.x1 + dx, r.y1 + dy}; }

PixelRect shrunk(const PixelRect& r, float f) {
  const float cx = (r.x0 + r.x1) / 2, cy = (r.y0 + r.y1) / 2;
  const float hw = (r.x1 - r.x0) * f / 2, hh = (r.y1 - r.y0) * f / 2;
  return {cx - hw, cy - hh, cx + hw, cy + hh};
}

bool onScreen(const PixelRect& r, const ScreenLayout& s) {
  return r.x0 >= -0.5f && r.y0 >= -0.5f && r.x1 <= s.width + 0.5f && r.y1 <= s.height + 0.5f;
}

float overlapArea(const PixelRect& a, const PixelRect& b) {
  const float w = std::min(a.x1, b.x1) - std::max(a.x0, b.x0), h = std::min(a.y1, b.y1) - std::max(a.y0, b.y0);
  // Both sides must be positive: rectangles apart on both axes would otherwise multiply two
  // negatives into an area.
  return w > 0 && h > 0 ? w * h : 0;
}

float overlapWith(const PixelRect& r, const std::vector<PixelRect>& obstacles) {
  float total = 0;
  for (const PixelRect& o : obstacles) total += overlapArea(r, o);
  return total;
}

// Keeps a rectangle inside the screen, as long as it fits.
PixelRect clampToScreen(PixelRect r, const ScreenLayout& s) {
  // A rectangle that fits can hang over one side at most, so one of the two terms is zero. A wider
  // one is left where it is.
  if (r.x1 - r.x0 <= s.width) r = moved(r, std::max(0.0f, -r.x0) - std::max(0.0f, r.x1 - s.width), 0);
  if (r.y1 - r.y0 <= s.height) r = moved(r, 0, std::max(0.0f, -r.y0) - std::max(0.0f, r.y1 - s.height));
  return r;
}

// The least move that clears the rectangle of every obstacle, trying, for
// each obstacle it touches, the four ways out past it; when no single move
// clears it, the move that leaves the least overlap, and again.
bool moveClear(PixelRect& r, const std::vector<PixelRect>& obstacles, const ScreenLayout& s) {
  for (int round = 0; round < kMoveRounds; ++round) {
    const float now = overlapWith(r, obstacles);
    if (now == 0) return true;
    PixelRect best = r;
    float bestLeft = now, bestDistance = std::numeric_limits<float>::max();
    for (const PixelRect& o : obstacles) {
      if (!overlaps(r, o)) continue;
      // For r from x 180 to 240 and an obstacle from 100 to 200, the way left is 100 - 4 - 240 =
      // -144 and the way right 200 + 4 - 180 = 24.
      const float ways[4][2] = {
          {o.x0 - kGap - r.x1, 0}, {o.x1 + kGap - r.x0, 0}, {0, o.y0 - kGap - r.y1}, {0, o.y1 + kGap - r.y0}};
      for (const auto& w : ways) {
        const PixelRect c = moved(r, w[0], w[1]);
        if (!onScreen(c, s)) continue;
        const float left = overlapWith(c, obstacles), dist = std::fabs(w[0]) + std::fabs(w[1]);
        // Less overlap wins; within 0.01 of a tie the shorter move does. A candidate must also
        // beat the present overlap, so each round makes progress.
        if (left < bestLeft - 0.01f || (left <= bestLeft + 0.01f && left < now && dist < bestDistance)) {
          best = c;
          bestLeft = left;
          bestDistance = dist;
        }
      }
    }
    // r keeps the gains of earlier rounds even when the answer is false; placeClear relies on that
    // for its fallback.
    if (bestLeft >= now) return false;
    r = best;
  }
  return overlapWith(r, obstacles) == 0;
}

PixelRect placeClear(const PixelRect& start, const std::vector<PixelRect>& obstacles, const ScreenLayout& s) {
  PixelRect r = start;
  for (int step = 0; step <= kShrinkSteps; ++step) {
    // Each size is cut from start, not from the last try, so the moves of failed tries do not add
    // up.
    PixelRect c = clampToScreen(shrunk(start, std::pow(kShrinkFactor, static_cast<float>(step))), s);
    if (moveClear(c, obstacles, s)) return c;
    if (step == 0) r = c;
  }
  return r;  // nothing clears it: its own place, as near as it got
}

// Portrait windows are narrower than the reference layout: everything is
// drawn toward the middle by one factor, so rows keep their order.
void squeezeToWidth(std::vector<PixelRect>& rects, const std::vector<PlanEntry>& entries, const ScreenLayout& s) {
  float reach = 0;
  const float mid = s.width / 2;
  for (std::size_t i = 0; i < rects.size(); ++i)
    if (entries[i].role == PlanRole::Control || entries[i].role == PlanRole::Hud)
      reach = std::max({reach, mid - rects[i].x0, rects[i].x1 - mid});
  const float room = mid - kEdgeMargin;
  if (reach <= room + 0.5f) return;
  // On a 400 px screen room is 194; a widget reaching 291 from the middle gives f = 2/3, and its
  // edge comes in from 491 to 394. Only x changes, so widgets get narrower but keep their height.
  const float f = room / reach;
  for (std::size_t i = 0; i < rects.size(); ++i)
    if (entries[i].role != PlanRole::Backdrop) {
      rects[i].x0 = mid + (rects[i].x0 - mid) * f;
      rects[i].x1 = mid + (rects[i].x1 - mid) * f;
    }
}

}  // namespace

bool overlaps(const PixelRect& a, const PixelRect& b) { return overlapArea(a, b) > 0.01f; }

PlanRole roleOf(const Widget& w) {
  if (dynamic_cast<const ButtonWidget*>(&w) || dynamic_cast<const ValueSlider*>(&w)) return PlanRole::Control;
  if (const auto* label = dynamic_cast<const TextLabel*>(&w))
    return label->text.empty() ? PlanRole::Decoration : PlanRole::Hud;
  const float share = w.rect.width * w.rect.height / (ScreenLayout::kReferenceWidth * ScreenLayout::kReferenceHeight);
  return share >= kBackdropShare ? PlanRole::Backdrop : PlanRole::Decoration;
}

std::vector<PlacedWidget> modalWidgets(const FrameScene& scene) {
  int floor = std::numeric_limits<int>::min();
  for (const PlacedWidget& p : scene.widgets)
    if (roleOf(*p.widget) == PlanRole::Backdrop) floor = std::max(floor, p.layer);
  std::vector<PlacedWidget> out;
  for (const PlacedWidget& p : scene.widgets)
    if (p.layer >= floor) out.push_back(p);
  return out;
}

std::vector<PixelRect> planScreen(const ScreenLayout& screen, const std::vector<PixelRect>& banners,
                                  const std::vector<PlanEntry>& entries) {
  std::vector<PixelRect> rects;
  rects.reserve(entries.size());
  for (const PlanEntry& e : entries)
    rects.push_back(e.role == PlanRole::Backdrop && fillsReference(e.rect)
                        ? PixelRect{0, 0, screen.width, screen.height}
                        : place(e.rect, screen));
  squeezeToWidth(rects, entries, screen);
  // Copied after the squeeze and before any move, because the decoration pass needs both states.
  const std::vector<PixelRect> authored = rects;

  std::vector<PixelRect> obstacles = banners;
  for (PlanRole role : {PlanRole::Control, PlanRole::Hud})
    for (std::size_t i = 0; i < entries.size(); ++i) {
      if (entries[i].role != role) continue;
      rects[i] = placeClear(rects[i], obstacles, screen);
      // Added even when placeClear found no clear spot, so later widgets still try to avoid it.
      obstacles.push_back(rects[i]);
    }

  // Decorations follow the control they lie on most.
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (entries[i].role != PlanRole::Decoration) continue;
    float most = 0;
    for (std::size_t j = 0; j < entries.size(); ++j) {
      if (entries[j].role != PlanRole::Control) continue;
      const float a = overlapArea(authored[i], authored[j]);
      // On a tie the earlier control wins; a decoration that overlaps no control stays where it
      // is.
      if (a <= most) continue;
      most = a;
      // placeClear shrinks both axes alike, so the width ratio serves for both. A button cut from
      // 100 to 85 px gives 0.85, and an image 20 px right of its centre ends 17 px right of the
      // new one. The floor of 1 avoids dividing by zero.
      const float sx = (rects[j].x1 - rects[j].x0) / std::max(1.0f, authored[j].x1 - authored[j].x0);
      const float cx = (rects[j].x0 + rects[j].x1) / 2 +
                       ((authored[i].x0 + authored[i].x1) / 2 - (authored[j].x0 + authored[j].x1) / 2) * sx;
      const float cy = (rects[j].y0 + rects[j].y1) / 2 +
                       ((authored[i].y0 + authored[i].y1) / 2 - (authored[j].y0 + authored[j].y1) / 2) * sx;
      const float hw = (authored[i].x1 - authored[i].x0) * sx / 2, hh = (authored[i].y1 - authored[i].y0) * sx / 2;
      rects[i] = {cx - hw, cy - hh, cx + hw, cy + hh};
    }
  }
  return rects;
}

}  // namespace hauler
