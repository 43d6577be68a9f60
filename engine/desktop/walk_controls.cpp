/*
 * Turns fingers on the screen into walking input. layOut decides whether the controls show and
 * where, the pointer methods record in held_ what each finger took hold of, and apply reads that
 * record into a WalkDrive and key presses. Hit tests, the stick and the drawing all use the
 * rectangles of the last layOut, so it has to run before them. Look drags are summed apart, in
 * lookX_ and lookY_, until apply spends them.
 */
#include "engine/desktop/walk_controls.h"

#include <imgui.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>

#include "engine/desktop/screen_plan.h"
#include "platform/services.h"

namespace hauler {

namespace {

struct PartLook {
  WalkControls::Part part;
  ScreenRect rect;  // on the landscape reference screen; upright it fits as well
  const char* label;
};

// The stick under the left thumb, the buttons under the right one.
constexpr PartLook kLooks[] = {
    {WalkControls::Part::Stick, {0, 1, 150, -150, 220, 220}, ""},
    {WalkControls::Part::Jump, {1, 1, -90, -95, 140, 120}, "JUMP"},
    {WalkControls::Part::Run, {1, 1, -250, -95, 140, 120}, "RUN"},
    {WalkControls::Part::Crouch, {1, 1, -90, -235, 140, 100}, "CROUCH"},
};

// A drag across the screen turns as the mouse does over as many pixels of
// the reference screen (engine/desktop/input_mapper.cpp).
constexpr float kLookPerPixel = 0.1f;

// A share of the stick's radius: on a stick 220 pixels wide the finger has to be 13.2 pixels from
// the centre before it counts.
constexpr float kStickDeadZone = 0.12f;

ImU32 colour(float r, float g, float b, float a) { return ImGui::ColorConvertFloat4ToU32({r, g, b, a}); }

}  // namespace

ScreenRect WalkControls::authoredRect(Part part) {
  for (const PartLook& p : kLooks)
    if (p.part == part) return p.rect;
  return {};
}

const char* WalkControls::labelOf(Part part) {
  for (const PartLook& p : kLooks)
    if (p.part == part) return p.label;
  return "";
}

void WalkControls::layOut(const FrameScene& scene, const InputState& input, const ScreenLayout& screen,
                          const std::vector<PixelRect>& banners) {
  screen_ = screen;
  // The lowest int as coverLayer stands for no panel at all.
  const bool panelUp = scene.coverLayer != std::numeric_limits<int>::min();
  shown_ = input.pointerLocked() && !scene.drivable && !panelUp;
  // Fingers still down are forgotten, so one that stays down while the controls are hidden does
  // nothing afterwards until it presses again. RUN's and CROUCH's keys are not released here;
  // apply does that when it finds shown_ false.
  if (!shown_) {
    held_.clear();
    lookX_ = lookY_ = 0;
    return;
  }
  std::vector<PixelRect> keepClear = banners;
  for (std::size_t i = 0; i < scene.widgets.size() && i < scene.rects.size(); ++i)
    if (scene.widgets[i].layer >= scene.coverLayer) keepClear.push_back(scene.rects[i]);
  std::vector<PlanEntry> entries;
  for (const PartLook& p : kLooks) entries.push_back({p.rect, PlanRole::Control});
  const std::vector<PixelRect> planned = planScreen(screen, keepClear, entries);
  // Slot i comes from row i of kLooks while rect() indexes by the Part's value, so the rows must
  // keep the order of the enum.
  for (std::size_t i = 0; i < planned.size() && i < std::size(rects_); ++i) rects_[i] = planned[i];
}

bool WalkControls::pointerDown(float x, float y, PointerId pointer) {
  if (!shown_) return false;
  // The parts come before the look test because the buttons lie on the right half too and would
  // otherwise start a drag.
  for (const PartLook& p : kLooks)
    if (rect(p.part).contains(x, y)) {
      held_[pointer] = {p.part, false, x, y};
      return true;
    }
  if (x < screen_.width / 2) return false;
  // Part::Stick is only a filler here; holds() and stick() check the look flag first.
  held_[pointer] = {Part::Stick, true, x, y};
  return true;
}

void WalkControls::pointerMove(float x, float y, PointerId pointer) {
  const auto it = held_.find(pointer);
  if (it == held_.end()) return;
  Held& h = it->second;
  if (h.look) {
    const float s = screen_.scale() > 0 ? screen_.scale() : 1;
    // Divided by the scale, so a drag turns equally far on any screen: 30 pixels at scale 1.5 are
    // 20 reference pixels, or 2 units.
    lookX_ += (x - h.x) / s * kLookPerPixel;
    lookY_ -= (y - h.y) / s * kLookPerPixel;
  }
  h.x = x;
  h.y = y;
}

void WalkControls::pointerUp(PointerId pointer) { held_.erase(pointer); }

// The part is settled at the press: a finger that slides off JUMP holds it until lifted.
bool WalkControls::holds(Part part) const {
  return std::any_of(held_.begin(), held_.end(),
                     [&](const auto& h) { return !h.second.look && h.second.part == part; });
}

// The stick's finger from its centre, as a share of its radius, at most 1.
WalkDrive WalkControls::stick() const {
  WalkDrive d;
  const PixelRect r = rect(Part::Stick);
  const float radius = (r.x1 - r.x0) / 2;
  for (const auto& [pointer, h] : held_) {
    if (h.look || h.part != Part::Stick || radius <= 0) continue;
    // Pixel y grows downwards, so dy is flipped to make up positive.
    float dx = (h.x - (r.x0 + r.x1) / 2) / radius, dy = ((r.y0 + r.y1) / 2 - h.y) / radius;
    const float length = std::sqrt(dx * dx + dy * dy);
    if (length < kStickDeadZone) continue;
    // Scaled back to the rim with its direction kept: (1.2, 1.6) has length 2 and becomes (0.6,
    // 0.8).
    if (length > 1) dx /= length, dy /= length;
    d.x = dx;
    d.y = dy;
  }
  return d;
}

// Sends only the changes. `was` remembers what these controls last sent, so a key they did not
// press is not released by them.
void WalkControls::setKey(InputState& input, const char* key, bool held, bool& was) const {
  if (held && !was) input.press(key);
  if (!held && was) input.release(key);
  was = held;
}

// Has to run while the controls are hidden as well: that is when a RUN or CROUCH still held gets
// its release.
WalkDrive WalkControls::apply(InputState& input) {
  WalkDrive d = shown_ ? stick() : WalkDrive{};
  d.jump = shown_ && holds(Part::Jump);
  setKey(input, "Left Shift", shown_ && holds(Part::Run), runHeld_);
  setKey(input, "C", shown_ && holds(Part::Crouch), crouchHeld_);
  // An axis holds one unit a frame: a longer drag turns on over the next frames.
  d.lookX = std::clamp(lookX_, -1.0f, 1.0f);
  d.lookY = std::clamp(lookY_, -1.0f, 1.0f);
  // Only what was handed out is taken off: a drag worth 2.5 is paid as 1, 1 and 0.5.
  lookX_ -= d.lookX;
  lookY_ -= d.lookY;
  return d;
}

void WalkControls::draw(ImDrawList& list, const ScreenLayout& screen, const Translations& texts) const {
  if (!shown_) return;
  const float s = screen.scale();
  const PixelRect st = rect(Part::Stick);
  const ImVec2 centre{(st.x0 + st.x1) / 2, (st.y0 + st.y1) / 2};
  const float radius = (st.x1 - st.x0) / 2;
  list.AddCircleFilled(centre, radius, colour(0.1f, 0.1f, 0.12f, 0.45f), 48);
  const WalkDrive d = stick();
  // The knob travels 0.6 of the radius and is 0.38 wide itself, so at full tilt it reaches 0.98
  // and stays inside the disc.
  list.AddCircleFilled({centre.x + d.x * radius * 0.6f, centre.y - d.y * radius * 0.6f}, radius * 0.38f,
                       colour(0.95f, 0.95f, 0.95f, 0.75f), 32);
  for (const PartLook& p : kLooks) {
    if (p.part == Part::Stick) continue;
    const PixelRect r = rect(p.part);
    const bool held = holds(p.part);
    list.AddRectFilled({r.x0, r.y0}, {r.x1, r.y1},
                       held ? colour(0.95f, 0.6f, 0.1f, 0.7f) : colour(0.1f, 0.1f, 0.12f, 0.45f), 16 * s);
    const std::string& text = texts.translate(p.label);
    // The height limit takes over once a button is less than about 74 scaled pixels high (26 /
    // 0.35).
    const float size = std::min(26 * s, (r.y1 - r.y0) * 0.35f);
    const ImVec2 extent = ImGui::GetFont()->CalcTextSizeA(size, FLT_MAX, 0, text.c_str());
    list.AddText(ImGui::GetFont(), size, {(r.x0 + r.x1 - extent.x) / 2, (r.y0 + r.y1 - extent.y) / 2},
                 colour(1, 1, 1, 0.9f), text.c_str());
  }
}

}  // namespace hauler
