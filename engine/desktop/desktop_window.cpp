#include "engine/desktop/desktop_window.h"

#include <SDL.h>
#include <imgui.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cstdlib>

#include "backends/imgui_impl_opengl3.h"
#include "backends/imgui_impl_sdl.h"
#include "engine/desktop/gl.h"

namespace hauler {

namespace {

// A bold face reads well at the sizes of touch buttons.
constexpr float kFontPixels = 32;

void loadFont(const std::filesystem::path& file) {
  ImGuiIO& io = ImGui::GetIO();
  // ImGui asserts on a file it cannot open: look first.
  if (std::FILE* f = file.empty() ? nullptr : std::fopen(file.c_str(), "rb")) {
    std::fclose(f);
    // Latin-1 and the stars of the level records; the ranges must outlive
    // the font atlas's build.
    static ImVector<ImWchar> ranges = [] {
      ImFontGlyphRangesBuilder builder;
      builder.AddRanges(ImGui::GetIO().Fonts->GetGlyphRangesDefault());
      builder.AddText("\u2605\u2606");
      ImVector<ImWchar> built;
      builder.BuildRanges(&built);
      return built;
    }();
    if (io.Fonts->AddFontFromFileTTF(file.c_str(), kFontPixels, nullptr, ranges.Data)) return;
  }
  io.Fonts->AddFontDefault();
}

}  // namespace

bool DesktopWindow::displayAvailable() {
  auto set = [](const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
  };
  return set("DISPLAY") || set("WAYLAND_DISPLAY") || set("SDL_VIDEODRIVER");
}

std::unique_ptr<DesktopWindow> DesktopWindow::open(const WindowOptions& options, std::string& error) {
  // Touch screens are read as fingers, each on its own (see UiOverlay).
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    error = std::string("no display: ") + SDL_GetError();
    return nullptr;
  }
  // SDL falls back to its invisible drivers on its own; a window nobody can
  // see is only wanted when asked for by name.
  const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
  const char* asked = std::getenv("SDL_VIDEODRIVER");
  if ((driver == "offscreen" || driver == "dummy") && !(asked && *asked)) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    error = "no display (DISPLAY and WAYLAND_DISPLAY are not set)";
    return nullptr;
  }
  std::unique_ptr<DesktopWindow> w(new DesktopWindow());
#ifdef __EMSCRIPTEN__
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);  // WebGL 2
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
#else
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
#endif
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  w->window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options.width,
                                options.height, flags);
  if (!w->window_) {
    error = std::string("cannot open a window: ") + SDL_GetError();
    return nullptr;
  }
  w->context_ = SDL_GL_CreateContext(w->window_);
  if (!w->context_) {
    error = std::string("no OpenGL 3.3 core context: ") + SDL_GetError();
    return nullptr;
  }
  SDL_GL_MakeCurrent(w->window_, w->context_);
  w->vsync_ = options.vsync && SDL_GL_SetSwapInterval(1) == 0;
  if (!options.vsync) SDL_GL_SetSwapInterval(0);

  IMGUI_CHECKVERSION();
  ImGui::CreateContext();
  ImGui::GetIO().IniFilename = nullptr;  // no imgui.ini beside the game
  loadFont(options.fontFile);
  w->imgui_ = ImGui_ImplSDL2_InitForOpenGL(w->window_, w->context_) && ImGui_ImplOpenGL3_Init(kUiShaderVersion);
  if (!w->imgui_) {
    error = "cannot start the UI on OpenGL 3.3";
    return nullptr;
  }
  // Painted at once, before the game builds its first scene: a clear costs
  // no pipeline to compile, so it shows within milliseconds.
  glViewport(0, 0, w->width(), w->height());
  glClearColor(options.background.r, options.background.g, options.background.b, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  w->present();
  w->paintedAt_ = std::chrono::steady_clock::now();
  return w;
}

DesktopWindow::~DesktopWindow() {
  if (ImGui::GetCurrentContext()) {
    if (imgui_) {
      ImGui_ImplOpenGL3_Shutdown();
      ImGui_ImplSDL2_Shutdown();
    }
    ImGui::DestroyContext();
  }
  if (context_) SDL_GL_DeleteContext(context_);
  if (window_) SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

int DesktopWindow::width() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window_, &w, &h);
  return w;
}

int DesktopWindow::height() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window_, &w, &h);
  return h;
}

void DesktopWindow::setFullscreen(bool fullscreen) {
  SDL_SetWindowFullscreen(window_, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

void DesktopWindow::present() {
  SDL_GL_SwapWindow(window_);
  // An offscreen surface's swap does not hand the frame to the renderer:
  // without a flush, Mesa's software renderer queues frame after frame.
  glFlush();
}

void DesktopWindow::finish() const { glFinish(); }

std::vector<unsigned char> DesktopWindow::readPixels() const {
  const int w = width(), h = height();
  std::vector<unsigned char> rows(static_cast<std::size_t>(w) * h * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadBuffer(GL_BACK);
  glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
  // OpenGL reads bottom row first.
  std::vector<unsigned char> flipped(rows.size());
  const std::size_t stride = static_cast<std::size_t>(w) * 4;
  for (int y = 0; y < h; ++y)
    std::copy_n(rows.begin() + static_cast<std::ptrdiff_t>(stride * (h - 1 - y)), stride,
                flipped.begin() + static_cast<std::ptrdiff_t>(stride * y));
  return flipped;
}

bool DesktopWindow::savePng(const std::filesystem::path& file, std::string& error) const {
  const std::vector<unsigned char> pixels = readPixels();
  if (!stbi_write_png(file.string().c_str(), width(), height(), 4, pixels.data(), width() * 4)) {
    error = "cannot write the screenshot " + file.string();
    return false;
  }
  return true;
}

}  // namespace hauler
