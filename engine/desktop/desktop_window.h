#pragma once
// The game's window: an SDL2 window with an OpenGL 3.3 core context and the
// Dear ImGui context that the UI is drawn with. Opening fails cleanly when
// there is no display or no OpenGL 3.3, so the caller can run headless.

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/math.h"

struct SDL_Window;

namespace hauler {

struct WindowOptions {
  int width = 1280;
  int height = 720;
  bool fullscreen = false;
  bool vsync = true;
  std::string title = "hauler";
  // The UI's TrueType font (the game ships one in its content); ImGui's own
  // small bitmap font when empty or unreadable.
  std::filesystem::path fontFile;
  // What the window shows from the moment it opens until the game's first
  // frame: a level's start takes a few hundred milliseconds on a software
  // renderer, and an unpainted window shows black or what lay beneath.
  Color background{0, 0, 0, 1};
};

class DesktopWindow {
 public:
  // nullptr with a one-line reason when no window can be opened.
  [[nodiscard]] static std::unique_ptr<DesktopWindow> open(const WindowOptions& options, std::string& error);
  // Whether a display is there to try: DISPLAY or WAYLAND_DISPLAY is set, or
  // SDL is told to use a driver of its own (SDL_VIDEODRIVER).
  [[nodiscard]] static bool displayAvailable();

  DesktopWindow(const DesktopWindow&) = delete;
  DesktopWindow& operator=(const DesktopWindow&) = delete;
  ~DesktopWindow();

  [[nodiscard]] SDL_Window* sdl() const { return window_; }
  // The drawable size in pixels.
  [[nodiscard]] int width() const;
  [[nodiscard]] int height() const;
  [[nodiscard]] bool vsync() const { return vsync_; }
  // When the window was first shown painted in its background colour.
  [[nodiscard]] std::chrono::steady_clock::time_point paintedAt() const { return paintedAt_; }
  void setFullscreen(bool fullscreen);

  void present();
  // Waits until OpenGL has finished every command given so far.
  void finish() const;
  // The frame as drawn so far, RGBA, top row first.
  [[nodiscard]] std::vector<unsigned char> readPixels() const;
  bool savePng(const std::filesystem::path& file, std::string& error) const;

 private:
  DesktopWindow() = default;

  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;
  bool vsync_ = false;
  bool imgui_ = false;
  std::chrono::steady_clock::time_point paintedAt_{};
};

}  // namespace hauler
