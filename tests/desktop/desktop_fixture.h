#pragma once
// A game window for tests: SDL's offscreen video driver on Mesa's software
// renderer (no display needed) and its dummy audio driver, with a runtime
// that plays a scene built in code, and helpers to click and read pixels.

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "app/game_components.h"
#include "engine/desktop/desktop_session.h"
#include "engine/runtime.h"

namespace hauler::test {

struct Pixel {
  int r, g, b;
};

class DesktopTest : public ::testing::Test {
 protected:
  static void useOffscreenDrivers() {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
  }

  // Opens a session on `runtime`, which has its scene loaded, in the one
  // window the tests share. The window lives as long as the process: closing
  // it would unload the GL driver, whose own allocations then read as leaks.
  void open(Runtime& runtime) {
    window_ = sharedWindow();
    ASSERT_TRUE(window_);
    session_ = std::make_unique<DesktopSession>(runtime, *window_, SessionOptions{HAULER_TEST_CONTENT_DIR, false});
  }

  void TearDown() override {
    session_.reset();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  }

  // Game frames, one drawn frame each.
  void frames(int n) {
    for (int i = 0; i < n; ++i) {
      session_->frame(1);
      session_->present();
    }
  }
  // One frame drawn and kept to read.
  void drawOnly() { session_->frame(0); }

 public:
  static void push(Uint32 type, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = static_cast<int>(x);
    e.button.y = static_cast<int>(y);
    SDL_PushEvent(&e);
  }
  static void pushKey(Uint32 type, SDL_Keycode key) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = key;
    SDL_PushEvent(&e);
  }
  // A finger on the middle of `on`, in the window's unit coordinates.
  static void pushFinger(Uint32 type, SDL_FingerID finger, const PixelRect& on, const ScreenLayout& screen) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = finger;
    e.tfinger.x = (on.x0 + on.x1) / 2 / screen.width;
    e.tfinger.y = (on.y0 + on.y1) / 2 / screen.height;
    SDL_PushEvent(&e);
  }

 protected:
  // A widget's rectangle in window coordinates.
  [[nodiscard]] PixelRect onScreen(const ScreenRect& r) const { return place(r, session_->layout()); }
  void click(const ScreenRect& r) {
    const PixelRect p = onScreen(r);
    push(SDL_MOUSEBUTTONDOWN, (p.x0 + p.x1) / 2, (p.y0 + p.y1) / 2);
    push(SDL_MOUSEBUTTONUP, (p.x0 + p.x1) / 2, (p.y0 + p.y1) / 2);
  }

  // The drawn frame's pixel at window coordinates.
  [[nodiscard]] Pixel pixel(float x, float y) const {
    const auto rows = window_->readPixels();
    const auto i =
        (static_cast<std::size_t>(y) * static_cast<std::size_t>(window_->width()) + static_cast<std::size_t>(x)) * 4;
    return {rows[i], rows[i + 1], rows[i + 2]};
  }

  static DesktopWindow* sharedWindow() {
    static DesktopWindow* window = [] {
      useOffscreenDrivers();
      std::string error;
      WindowOptions w;
      w.vsync = false;
      w.fontFile = std::filesystem::path(HAULER_TEST_CONTENT_DIR) / "fonts" / "DejaVuSans-Bold.ttf";
      DesktopWindow* opened = DesktopWindow::open(w, error).release();
      if (!opened) ADD_FAILURE() << error;
      return opened;
    }();
    return window;
  }

  DesktopWindow* window_ = nullptr;
  std::unique_ptr<DesktopSession> session_;
};

inline bool near(Pixel p, Color c, int tolerance = 12) {
  auto close = [&](int v, float want) { return std::abs(v - static_cast<int>(want * 255 + 0.5f)) <= tolerance; };
  return close(p.r, c.r) && close(p.g, c.g) && close(p.b, c.b);
}

}  // namespace hauler::test
