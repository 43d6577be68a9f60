/*
 * Turns the scene's widgets and the driving controls into rectangles, routes pointers to them and
 * draws them. layOut() comes first: it fills the scene's rects, controls and wheel, which the
 * pointer handlers, applyDrive() and draw() read. The handlers only note what each pointer holds,
 * apart from pressing buttons and moving sliders at once; applyDrive() later turns the held
 * controls and the wheel's angle into pedal presses or axis values. Widgets are tested from last
 * to first and drawn from first to last, so the one seen on top is also the one that gets the
 * pointer.
 */
#include "engine/desktop/ui_overlay.h"

#include <imgui.h>
#include <stb_image.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>

#include "engine/desktop/gl.h"
#include "engine/desktop/screen_plan.h"
#include "platform/world.h"

namespace hauler {

namespace {

constexpr Color kButtonColor{0.16f, 0.42f, 0.72f, 1};
constexpr Color kControlColor{0.1f, 0.1f, 0.12f, 0.45f};
constexpr Color kControlHeldColor{0.95f, 0.6f, 0.1f, 0.7f};

// dim darkens the colour alone and leaves the alpha, so a pressed button gets darker but not more
// see-through.
ImU32 rgba(Color c, float dim = 1) { return ImGui::ColorConvertFloat4ToU32({c.r * dim, c.g * dim, c.b * dim, c.a}); }

Color tint(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

// A line up to this much too wide is drawn smaller instead of wrapped (a
// longer word of another language on a button).
constexpr float kMostShrink = 0.6f;

// Centres one line in the rectangle, or wraps a longer text inside it.
void drawText(ImDrawList& list, const std::string& text, const PixelRect& r, float size, ImU32 colour) {
  if (text.empty()) return;
  ImFont* font = ImGui::GetFont();
  const float width = r.x1 - r.x0;
  ImVec2 extent = font->CalcTextSizeA(size, FLT_MAX, 0, text.c_str());
  // In a width of 100, a line of 150 passes (150 * 0.6 = 90) and is drawn at two thirds of its
  // size; one of 180 fails (108) and is wrapped at full size.
  if (extent.x > width && extent.x * kMostShrink <= width) {
    size *= width / extent.x;
    extent = font->CalcTextSizeA(size, FLT_MAX, 0, text.c_str());
  }
  if (extent.x <= width) {
    list.AddText(font, size, {(r.x0 + r.x1 - extent.x) / 2, (r.y0 + r.y1 - extent.y) / 2}, colour, text.c_str());
    return;
  }
  // Wrapped lines start at the left edge; only the block's height is centred, so a text too tall
  // sticks out equally above and below.
  extent = font->CalcTextSizeA(size, FLT_MAX, width, text.c_str());
  list.AddText(font, size, {r.x0, (r.y0 + r.y1 - extent.y) / 2}, colour, text.c_str(), nullptr, width);
}

struct ControlLook {
  Pedal pedal;
  ScreenRect rect;      // on the landscape reference screen
  ScreenRect portrait;  // on the reference turned upright
  const char* label;
};

// Steering at the bottom left under the left thumb, gas and brake at the
// bottom right under the right thumb, the hand brake beside the steering
// (above it when the screen is upright and narrow).
constexpr ControlLook kControls[] = {
    {Pedal::SteerLeft, {0, 1, 85, -90, 130, 130}, {0, 1, 80, -90, 130, 130}, "<"},
    {Pedal::SteerRight, {0, 1, 230, -90, 130, 130}, {0, 1, 225, -90, 130, 130}, ">"},
    {Pedal::HandBrake, {0, 1, 380, -80, 130, 90}, {0, 1, 150, -230, 200, 80}, "HAND"},
    {Pedal::Brake, {1, 1, -420, -90, 120, 130}, {1, 1, -215, -100, 120, 150}, "BRAKE"},
    {Pedal::Gas, {1, 1, -80, -120, 120, 190}, {1, 1, -75, -120, 120, 190}, "GAS"},
};

// The steering wheel stands where the two steering buttons do.
constexpr ScreenRect kWheelRect{0, 1, 160, -135, 240, 240};
constexpr ScreenRect kWheelPortraitRect{0, 1, 135, -125, 220, 220};

bool isSteering(Pedal p) { return p == Pedal::SteerLeft || p == Pedal::SteerRight; }

}  // namespace

UiOverlay::UiOverlay(std::filesystem::path contentDir) : contentDir_(std::move(contentDir)) {}

// Deleting textures needs the GL context, so the overlay must be destroyed while that is still
// current.
UiOverlay::~UiOverlay() {
  for (auto& [file, t] : textures_)
    if (t.loaded) glDeleteTextures(1, &t.id);
}

ScreenRect UiOverlay::controlRect(Pedal pedal) {
  for (const ControlLook& c : kControls)
    if (c.pedal == pedal) return c.rect;
  return {};
}

ScreenRect UiOverlay::wheelRect() { return kWheelRect; }

const char* UiOverlay::labelOf(Pedal pedal) {
  for (const ControlLook& c : kControls)
    if (c.pedal == pedal) return c.label;
  return "";
}

// The widgets' plan for this screen, around the banners: the scene's
// widgets that no panel covers, then the driving controls, which show only
// while the truck can be driven and no panel is up.
void UiOverlay::layOut(FrameScene& scene, const ScreenLayout& screen, const std::vector<PixelRect>& banners) const {
  // The lowest int stands for no panel: every layer passes the comparisons with it. Otherwise this
  // ends as the layer of the highest backdrop.
  scene.coverLayer = std::numeric_limits<int>::min();
  for (const PlacedWidget& p : scene.widgets)
    if (roleOf(*p.widget) == PlanRole::Backdrop) scene.coverLayer = std::max(scene.coverLayer, p.layer);
  const bool panelUp = scene.coverLayer != std::numeric_limits<int>::min();

  // The driving controls come first: they keep the thumbs' places, and the
  // scene's own buttons make room for them.
  std::vector<PlanEntry> entries;
  std::vector<int> widgetOf;  // entry -> widget index, or -1 - control index
  std::vector<const ControlLook*> shown;
  if (scene.drivable && !panelUp)
    for (const ControlLook& c : kControls)
      if (showsControl(scene, c.pedal) && (!isSteering(c.pedal) || scheme_ == ControlScheme::Buttons)) {
        entries.push_back({screen.portrait() ? c.portrait : c.rect, PlanRole::Control});
        // The -1 keeps control 0 apart from widget 0: controls 0, 1 and 2 are stored as -1, -2 and
        // -3, and -1 - (-3) gives 2 again when the plan is read back.
        widgetOf.push_back(-1 - static_cast<int>(shown.size()));
        shown.push_back(&c);
      }
  // The largest size_t, which no entry index reaches, so the test in the last loop fails for every
  // entry when there is no wheel.
  constexpr std::size_t kNoWheel = ~std::size_t{0};
  std::size_t wheelEntry = kNoWheel;
  if (scene.drivable && !panelUp && scheme_ == ControlScheme::Wheel && showsControl(scene, Pedal::SteerLeft)) {
    wheelEntry = entries.size();
    entries.push_back({screen.portrait() ? kWheelPortraitRect : kWheelRect, PlanRole::Control});
    widgetOf.push_back(0);  // not read for the wheel's entry
  }
  for (std::size_t i = 0; i < scene.widgets.size(); ++i) {
    // Only layers below the panel are left out; widgets on the panel's own layer stay in the plan.
    if (scene.widgets[i].layer < scene.coverLayer) continue;
    entries.push_back({scene.widgets[i].widget->rect, roleOf(*scene.widgets[i].widget)});
    widgetOf.push_back(static_cast<int>(i));
  }
  const std::vector<PixelRect> planned = planScreen(screen, banners, entries);

  scene.rects.assign(scene.widgets.size(), PixelRect{});
  // Each widget first gets its unplanned place, so the covered ones, which have no entry, still
  // have a rectangle and rects keeps the same indices as widgets. The loop below then overwrites
  // those that were planned.
  for (std::size_t i = 0; i < scene.widgets.size(); ++i) scene.rects[i] = place(scene.widgets[i].widget->rect, screen);
  scene.controls.clear();
  scene.wheel.reset();
  // This relies on planned holding one rectangle per entry, in the order of entries.
  for (std::size_t e = 0; e < entries.size(); ++e) {
    if (e == wheelEntry)
      scene.wheel = planned[e];
    else if (widgetOf[e] >= 0)
      scene.rects[static_cast<std::size_t>(widgetOf[e])] = planned[e];
    else
      scene.controls.push_back({shown[static_cast<std::size_t>(-1 - widgetOf[e])]->pedal, planned[e]});
  }
}

PixelRect UiOverlay::rectOf(const FrameScene& scene, const Widget& w, const ScreenLayout& screen) {
  // Widgets are matched by address. One that is not in the scene's list, or has no rectangle yet,
  // falls back to its unplanned place.
  for (std::size_t i = 0; i < scene.widgets.size() && i < scene.rects.size(); ++i)
    if (scene.widgets[i].widget == &w) return scene.rects[i];
  return place(w.rect, screen);
}

Widget* UiOverlay::topmostAt(const FrameScene& scene, const ScreenLayout& screen, float x, float y) const {
  // Runs backwards because draw() runs forwards: the last widget drawn lies on top. A label is
  // passed over, so a press on a button's separate caption reaches the button beneath.
  for (std::size_t i = scene.widgets.size(); i-- > 0;) {
    Widget* w = scene.widgets[i].widget;
    if (scene.widgets[i].layer < scene.coverLayer || dynamic_cast<TextLabel*>(w) || !w->live()) continue;
    const PixelRect r = i < scene.rects.size() ? scene.rects[i] : place(w->rect, screen);
    if (r.contains(x, y)) return w;
  }
  return nullptr;
}

bool UiOverlay::showsControl(const FrameScene& scene, Pedal pedal) const {
  if (!scene.vehicle) return false;
  // A truck's pedal hides the extra control only when its object also carries a widget; a pedal
  // without one keeps the control, and applyDrive() then presses that pedal.
  for (const auto& ref : scene.vehicle->pedals)
    if (const PedalButton* p = ref.get(); p && p->pedal == pedal && p->object().get<Widget>()) return false;
  return true;
}

std::optional<Pedal> UiOverlay::controlAt(const FrameScene& scene, float x, float y) const {
  for (const ShownControl& c : scene.controls)
    if (c.rect.contains(x, y)) return c.pedal;
  return std::nullopt;
}

bool UiOverlay::held(const Component& c) const {
  return std::any_of(captured_.begin(), captured_.end(), [&](const auto& p) { return p.second.get() == &c; });
}

bool UiOverlay::held(Pedal pedal) const {
  return std::any_of(heldControls_.begin(), heldControls_.end(), [&](const auto& p) { return p.second == pedal; });
}

void UiOverlay::pointerDown(const FrameScene& scene, const ScreenLayout& screen, float x, float y, PointerId pointer) {
  Widget* w = topmostAt(scene, screen, x, y);
  if (auto* button = dynamic_cast<ButtonWidget*>(w); button && button->interactable) {
    captured_[pointer] = button;
    button->press();
    return;
  }
  if (auto* slider = dynamic_cast<ValueSlider*>(w)) {
    captured_[pointer] = slider;
    // The slider jumps to the point pressed, without waiting for a move.
    setSlider(scene, *slider, screen, x);
    return;
  }
  // An image, or a button that is not interactable, ends the press here, so it does not reach a
  // driving control lying under it.
  if (w) return;
  if (scene.wheel && wheel_.grab(pointer, *scene.wheel, x, y)) return;
  // The control stays held until this pointer goes up, even when the finger slides off it, since
  // pointerMove() does not touch heldControls_.
  if (const std::optional<Pedal> control = controlAt(scene, x, y)) heldControls_[pointer] = *control;
}

void UiOverlay::pointerMove(const FrameScene& scene, const ScreenLayout& screen, float x, float y, PointerId pointer) {
  // Called for every pointer, as the wheel itself ignores those that do not hold it.
  wheel_.move(pointer, x, y);
  const auto it = captured_.find(pointer);
  if (it == captured_.end()) return;
  if (auto* slider = dynamic_cast<ValueSlider*>(it->second.get())) setSlider(scene, *slider, screen, x);
}

void UiOverlay::pointerUp(const FrameScene& scene, const ScreenLayout& screen, float x, float y, PointerId pointer) {
  // Both come before the early returns below: a pointer on a control or the wheel has no entry in
  // captured_ and would otherwise stay held for good.
  heldControls_.erase(pointer);
  wheel_.release(pointer);
  const auto it = captured_.find(pointer);
  if (it == captured_.end()) return;
  auto* button = dynamic_cast<ButtonWidget*>(it->second.get());
  // The button is fetched first because erasing ends the iterator. With the entry gone, held() no
  // longer counts this pointer while release() and click() run.
  captured_.erase(it);
  if (!button) return;
  button->release();
  // The release may have changed the scene; click only a button still there.
  if (button->live() && rectOf(scene, *button, screen).contains(x, y)) button->click();
}

void UiOverlay::setSlider(const FrameScene& scene, ValueSlider& slider, const ScreenLayout& screen, float x) const {
  const PixelRect r = rectOf(scene, slider, screen);
  // On a slider from x 100 to 300 with values 0 to 10, x = 150 gives t = 0.25 and the value 2.5,
  // while x = 400 is clamped to 10. A slider without width gives its minimum and avoids dividing
  // by zero.
  const float t = r.x1 > r.x0 ? std::clamp((x - r.x0) / (r.x1 - r.x0), 0.0f, 1.0f) : 0;
  slider.value = slider.minValue + t * (slider.maxValue - slider.minValue);
}

TouchDrive UiOverlay::applyDrive(const FrameScene& scene, float seconds) {
  TouchDrive drive;
  // Without controls or a wheel in the last layout, as under a panel, nothing counts as driving:
  // pressed pedals are released below and the axes stay 0.
  const bool driving = scene.vehicle && (!scene.controls.empty() || scene.wheel);
  // A wheel taken off the screen (a panel came up) is let go.
  if (!scene.wheel) wheel_.drop();
  // Placed after the drop, so a wheel just let go starts back within this same call.
  wheel_.advance(seconds);
  // Release what is no longer held, whichever truck it belongs to.
  for (auto it = pressedPedals_.begin(); it != pressedPedals_.end();) {
    if (driving && held(it->first)) {
      ++it;
      continue;
    }
    // The cast gives null when the reference no longer yields a pedal; the entry is then simply
    // erased.
    if (auto* p = dynamic_cast<PedalButton*>(it->second.get())) p->release();
    it = pressedPedals_.erase(it);
  }
  if (!driving) return drive;
  for (const auto& [pointer, pedal] : heldControls_) {
    const auto own = std::find_if(scene.vehicle->pedals.begin(), scene.vehicle->pedals.end(),
                                  [pedal = pedal](const auto& ref) { return ref.get() && ref.get()->pedal == pedal; });
    if (own != scene.vehicle->pedals.end()) {
      own->get()->press();
      // Remembered so that a later call can release this very pedal, even if the scene's vehicle
      // is another one by then. The press itself is repeated on each call while the control is
      // held.
      pressedPedals_[pedal] = own->get();
      continue;
    }
    // Opposite controls held together cancel out, as opposite keys do.
    switch (pedal) {
      case Pedal::Gas: drive.throttle += 1; break;
      case Pedal::Brake: drive.throttle -= 1; break;
      case Pedal::HandBrake: drive.handBrake = true; break;
      case Pedal::SteerLeft: drive.steer -= 1; break;
      case Pedal::SteerRight: drive.steer += 1; break;
    }
  }
  drive.steer += wheel_.steer();
  // Each pointer adds its own share, so two fingers on the gas make 2, cut to 1 here, while one on
  // the gas and one on the brake make 0.
  drive.throttle = std::clamp(drive.throttle, -1.0f, 1.0f);
  drive.steer = std::clamp(drive.steer, -1.0f, 1.0f);
  return drive;
}

unsigned UiOverlay::texture(const std::string& file) {
  auto [it, added] = textures_.try_emplace(file);
  // The entry is made before loading and stays after a failure, so an unreadable file is tried and
  // reported once, not on every frame.
  if (!added) return it->second.loaded ? it->second.id : 0;
  int w = 0, h = 0, channels = 0;
  const std::string path = (contentDir_ / file).string();
  // The 4 makes stb_image deliver RGBA whatever the file holds, which the upload below expects;
  // channels receives the file's own count and is not used.
  unsigned char* pixels = stbi_load(path.c_str(), &w, &h, &channels, 4);
  if (!pixels) {
    std::fprintf(stderr, "hauler: cannot read the image %s; drawn as a flat colour\n", path.c_str());
    return 0;
  }
  glGenTextures(1, &it->second.id);
  glBindTexture(GL_TEXTURE_2D, it->second.id);
  // GL's default minifying filter needs mipmaps, and none are made here; without this line the
  // texture would be incomplete and not show its image.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
  stbi_image_free(pixels);
  it->second.loaded = true;
  return it->second.id;
}

void UiOverlay::drawWidget(ImDrawList& list, const Widget& w, const PixelRect& r, const ScreenLayout& screen) {
  const float s = screen.scale();
  const ImVec2 a{r.x0, r.y0}, b{r.x1, r.y1};
  if (const auto* image = dynamic_cast<const ImageWidget*>(&w)) {
    const Color c = image->sprite.empty() ? image->color : tint(image->sprite.color, image->color);
    // 0 means no texture, either because no file is named or because it could not be read; the
    // image is then a flat rectangle, drawn without its angle.
    const unsigned tex = image->sprite.file.empty() ? 0 : texture(image->sprite.file);
    if (tex && image->angle != 0) {
      // Corners turned about the centre, clockwise on screen (y points down).
      const float cx = (r.x0 + r.x1) / 2, cy = (r.y0 + r.y1) / 2, hw = (r.x1 - r.x0) / 2, hh = (r.y1 - r.y0) / 2;
      // At 90 degrees cs is 0 and sn is 1, so the top left corner (-hw, -hh) lands at (hh, -hw)
      // from the centre, which is the top right.
      const float cs = std::cos(image->angle * kDegToRad), sn = std::sin(image->angle * kDegToRad);
      auto corner = [&](float x, float y) { return ImVec2{cx + x * cs - y * sn, cy + x * sn + y * cs}; };
      list.AddImageQuad(reinterpret_cast<ImTextureID>(static_cast<std::intptr_t>(tex)), corner(-hw, -hh),
                        corner(hw, -hh), corner(hw, hh), corner(-hw, hh), {0, 0}, {1, 0}, {1, 1}, {0, 1}, rgba(c));
    } else if (tex) {
      list.AddImage(reinterpret_cast<ImTextureID>(static_cast<std::intptr_t>(tex)), a, b, {0, 0}, {1, 1}, rgba(c));
    } else {
      list.AddRectFilled(a, b, rgba(c));
    }
  } else if (const auto* button = dynamic_cast<const ButtonWidget*>(&w)) {
    Color c = button->sprite.empty() ? kButtonColor : button->sprite.color;
    if (!button->interactable) c.a *= 0.45f;
    const bool pressed = held(*button);
    if (const unsigned tex = button->sprite.file.empty() ? 0 : texture(button->sprite.file))
      list.AddImage(reinterpret_cast<ImTextureID>(static_cast<std::intptr_t>(tex)), a, b, {0, 0}, {1, 1},
                    rgba(c, pressed ? 0.7f : 1));
    else
      list.AddRectFilled(a, b, rgba(c, pressed ? 0.7f : 1), 10 * s);
    // The label follows the button's height up to a limit: at scale 1 a height of 40 gives 18, and
    // a height of 100 gives 30 instead of 45.
    const float size = std::min((r.y1 - r.y0) * 0.45f, 30 * s);
    drawText(list, texts_.translate(button->label), r, size, rgba({1, 1, 1, button->interactable ? 1.0f : 0.6f}));
  } else if (const auto* label = dynamic_cast<const TextLabel*>(&w)) {
    drawText(list, texts_.translate(label->text), r, label->fontSize * s, rgba(label->color));
  } else if (const auto* slider = dynamic_cast<const ValueSlider*>(&w)) {
    const float span = slider->maxValue - slider->minValue;
    // Dividing by the signed span also suits a range that runs downwards: from 10 to 0, the value
    // 2.5 gives 0.75. An empty range puts the knob at the left.
    const float t = span != 0 ? std::clamp((slider->value - slider->minValue) / span, 0.0f, 1.0f) : 0;
    // h is a quarter of the height, so the bar fills the middle half, while the knob takes the
    // full height and reaches half of that past the bar at either end.
    const float mid = (r.y0 + r.y1) / 2, knobX = r.x0 + t * (r.x1 - r.x0), h = (r.y1 - r.y0) / 4;
    list.AddRectFilled({r.x0, mid - h}, {r.x1, mid + h}, rgba({0.15f, 0.15f, 0.18f, 0.8f}), h);
    list.AddRectFilled({r.x0, mid - h}, {knobX, mid + h}, rgba(kButtonColor), h);
    list.AddCircleFilled({knobX, mid}, (r.y1 - r.y0) / 2, rgba({0.95f, 0.95f, 0.95f, 1}));
  }
}

void UiOverlay::drawControls(ImDrawList& list, const FrameScene& scene, const ScreenLayout& screen) const {
  const float s = screen.scale();
  for (const ShownControl& c : scene.controls) {
    const PixelRect& r = c.rect;
    // The highlight follows the pointers in heldControls_, so it shows whether the control presses
    // a truck's pedal or feeds an axis.
    list.AddRectFilled({r.x0, r.y0}, {r.x1, r.y1}, rgba(held(c.pedal) ? kControlHeldColor : kControlColor), 16 * s);
    drawText(list, texts_.translate(labelOf(c.pedal)), r, std::min(30 * s, (r.y1 - r.y0) * 0.4f),
             rgba({1, 1, 1, 0.9f}));
  }
  if (scene.wheel) wheel_.draw(list, *scene.wheel, s);
}

void UiOverlay::draw(ImDrawList& list, const FrameScene& scene, const ScreenLayout& screen) {
  // The controls sit under the scene's own widgets, which take the pointer
  // first.
  drawControls(list, scene, screen);
  // Widgets covered by a panel are drawn as well, at their unplanned places; they merely get no
  // pointer.
  for (std::size_t i = 0; i < scene.widgets.size(); ++i)
    drawWidget(list, *scene.widgets[i].widget,
               i < scene.rects.size() ? scene.rects[i] : place(scene.widgets[i].widget->rect, screen), screen);
}

}  // namespace hauler
