#include "engine/desktop/desktop_session.h"

#include <SDL.h>
#include <imgui.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <numeric>
#include <sstream>

#include "backends/imgui_impl_opengl3.h"
#include "backends/imgui_impl_sdl.h"
#include "engine/desktop/render/gltf_model.h"
#include "engine/host_os.h"
#include "platform/game_options.h"
#include "platform/ui.h"

namespace hauler {

namespace {

// Driving actions that stand for on-screen buttons: the first of the named
// buttons showing on screen (live, interactable, not covered by a panel) is
// clicked, so a key does exactly what its button does. Pause (and the back
// key) first close the options' pages through their own "Back" buttons,
// then pause a level through its "Pause" button and resume through
// "Resume".
struct ActionButtons {
  DriveAction action;
  std::initializer_list<const char*> objects;
};
const ActionButtons kActionButtons[] = {
    {DriveAction::Horn, {"Horn"}},
    {DriveAction::Camera, {"Camera"}},
    {DriveAction::Pause, {"KeysBack", "OptionsBack", "Resume", "Pause"}},
};

double readStatusMb(const std::string& field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind(field + ":", 0) == 0) {
      std::istringstream in(line.substr(field.size() + 1));
      double kb = 0;
      in >> kb;
      return kb / 1024;
    }
  return 0;
}

}  // namespace

MemoryUse memoryUse() { return {readStatusMb("VmRSS"), readStatusMb("VmHWM")}; }

double FrameStats::mean(const std::vector<double>& ms) {
  return ms.empty() ? 0 : std::accumulate(ms.begin(), ms.end(), 0.0) / static_cast<double>(ms.size());
}

double FrameStats::percentile(const std::vector<double>& ms, double p) {
  if (ms.empty()) return 0;
  std::vector<double> sorted = ms;
  std::sort(sorted.begin(), sorted.end());
  const auto i = static_cast<std::size_t>(std::clamp(p, 0.0, 1.0) * static_cast<double>(sorted.size() - 1));
  return sorted[i];
}

std::string FrameStats::report() const {
  const MemoryUse m = memoryUse();
  const double meanFrame = meanMs();
  char line[320];
  std::snprintf(line, sizeof line,
                "hauler: stats: %zu frames drawn, %d game frames; frame time mean %.2f ms (%.1f fps), "
                "95th percentile %.2f ms, worst %.2f ms; memory %.1f MB resident, %.1f MB at peak\n",
                frameMs.size(), gameFrames, meanFrame, meanFrame > 0 ? 1000 / meanFrame : 0.0, percentileMs(0.95),
                percentileMs(1.0), m.residentMb, m.peakMb);
  std::string text = line;
  if (!workMs.empty()) {
    std::snprintf(line, sizeof line,
                  "hauler: stats: unpaced frame work mean %.2f ms, 95th percentile %.2f ms, worst %.2f ms; "
                  "start %.1f ms (scene %.1f ms, static meshes %.1f ms); window painted %.1f ms, first frame shown "
                  "%.1f ms after start-up\n",
                  mean(workMs), percentile(workMs, 0.95), percentile(workMs, 1.0), loadMs, sceneMs, meshesMs, paintedMs,
                  firstFrameMs);
    text += line;
  }
  return text;
}

DesktopSession::DesktopSession(Runtime& runtime, DesktopWindow& window, SessionOptions options)
    : runtime_(runtime),
      window_(window),
      ui_(options.contentDir),
      ads_(runtime.primaryAds(), runtime.secondaryAds()),
      mixer_(options.contentDir, options.audio),
      measureWork_(options.measureWork),
      playback_(options.playback),
      contentDir_(options.contentDir) {
  render::ModelFiles::useFolder(contentDir_);
  followLanguage();
  scene_ = gatherScene(runtime_.world());
  ui_.layOut(scene_, layout(), ads_.visibleBanners(layout()));
  walk_.layOut(scene_, runtime_.input(), layout(), ads_.visibleBanners(layout()));
}

ScreenLayout DesktopSession::layout() const {
  int w = 0, h = 0;
  SDL_GetWindowSize(window_.sdl(), &w, &h);
  return {static_cast<float>(w), static_cast<float>(h)};
}

void DesktopSession::handlePointer(const SDL_Event& e) {
  const ScreenLayout screen = layout();
  // Fingers come as finger events; the mouse events SDL or the system make
  // up from them would press every button a second time.
  if ((e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP || e.type == SDL_MOUSEMOTION) &&
      e.button.which == SDL_TOUCH_MOUSEID)
    return;
  switch (e.type) {
    case SDL_FINGERDOWN: {
      const float x = e.tfinger.x * screen.width, y = e.tfinger.y * screen.height;
      if (!ads_.pointerDown(screen, x, y) && !walk_.pointerDown(x, y, e.tfinger.fingerId))
        ui_.pointerDown(scene_, screen, x, y, e.tfinger.fingerId);
      break;
    }
    case SDL_FINGERUP:
      walk_.pointerUp(e.tfinger.fingerId);
      ui_.pointerUp(scene_, screen, e.tfinger.x * screen.width, e.tfinger.y * screen.height, e.tfinger.fingerId);
      break;
    case SDL_FINGERMOTION:
      walk_.pointerMove(e.tfinger.x * screen.width, e.tfinger.y * screen.height, e.tfinger.fingerId);
      ui_.pointerMove(scene_, screen, e.tfinger.x * screen.width, e.tfinger.y * screen.height, e.tfinger.fingerId);
      break;
    case SDL_MOUSEBUTTONDOWN: {
      if (e.button.button != SDL_BUTTON_LEFT) return;
      const auto x = static_cast<float>(e.button.x), y = static_cast<float>(e.button.y);
      if (!ads_.pointerDown(screen, x, y)) ui_.pointerDown(scene_, screen, x, y);
      break;
    }
    case SDL_MOUSEBUTTONUP:
      if (e.button.button == SDL_BUTTON_LEFT)
        ui_.pointerUp(scene_, screen, static_cast<float>(e.button.x), static_cast<float>(e.button.y));
      break;
    case SDL_MOUSEMOTION:
      ui_.pointerMove(scene_, screen, static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
      break;
    default: break;
  }
}

bool DesktopSession::pressShortcut(DriveAction action) {
  for (const ActionButtons& k : kActionButtons) {
    if (action != k.action) continue;
    for (const char* name : k.objects)
      for (const PlacedWidget& p : scene_.widgets) {
        auto* button = dynamic_cast<ButtonWidget*>(p.widget);
        if (!button || p.layer < scene_.coverLayer || !button->live() || !button->interactable ||
            button->object().name() != name)
          continue;
        button->click();
        return true;
      }
  }
  return false;
}

void DesktopSession::handleEvents() {
  InputState& input = runtime_.input();
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    if (e.type == SDL_QUIT) open_ = false;
    if (playback_) {
      if (e.type == SDL_KEYDOWN && !e.key.repeat && e.key.keysym.sym == SDLK_F11)
        window_.setFullscreen((SDL_GetWindowFlags(window_.sdl()) & SDL_WINDOW_FULLSCREEN) == 0);
      continue;
    }
    handlePointer(e);
    if (const std::optional<DriveAction> pad = pads_.handle(e); pad && !ads_.covering()) pressShortcut(*pad);
    if (e.type == SDL_KEYDOWN && !e.key.repeat && e.key.keysym.sym == SDLK_F11) {
      window_.setFullscreen((SDL_GetWindowFlags(window_.sdl()) & SDL_WINDOW_FULLSCREEN) == 0);
      continue;
    }
    if (e.type == SDL_KEYDOWN && !e.key.repeat) {
      const std::string key = InputMapper::keyName(e.key.keysym.sym);
      // A full-screen ad covers the game: the back key closes it instead.
      if (key == InputState::kBackKey && ads_.back()) continue;
      if (ads_.covering()) continue;
      // The options are waiting for a key to bind: it goes to them alone.
      if (input.keyAsked()) {
        input.giveKey(key);
        continue;
      }
      // A back key that closed a page or paused is spent: the menu, which
      // reads the back key itself, would otherwise go back a second step.
      if (key == InputState::kBackKey) {
        if (pressShortcut(DriveAction::Pause)) continue;
      } else if (const std::optional<DriveAction> action = keys_.bindings().actionOf(key))
        pressShortcut(*action);
    }
    keys_.handle(e, input);
  }
  // SIGTERM, SIGINT or SIGHUP: closed as the window's own close button does.
  if (host::stopRequested() != 0) open_ = false;
}

void DesktopSession::applyPointerMode() {
  const InputState& input = runtime_.input();
  SDL_SetRelativeMouseMode(input.pointerLocked() ? SDL_TRUE : SDL_FALSE);
  SDL_ShowCursor(input.pointerVisible() && !input.pointerLocked() ? SDL_ENABLE : SDL_DISABLE);
}

bool DesktopSession::frame(int steps) {
  keys_.setBindings(KeyBindings::read(runtime_.settings()));
  handleEvents();
  if (!playback_) applyDrive(steps);
  const std::size_t pagesBefore = runtime_.app().openedPages.size();
  for (int i = 0; i < steps; ++i) runtime_.step();
  stats_.gameFrames += steps;
  // The runtime keeps the pages the game asked for (it has refused unsafe
  // ones); the window opens them in the browser.
  const auto& pages = runtime_.app().openedPages;
  for (std::size_t i = pagesBefore; i < pages.size(); ++i) SDL_OpenURL(pages[i].c_str());
  if (runtime_.app().quitRequests > 0) open_ = false;
  mixer_.sync(runtime_.world());
  applyPointerMode();
  followLanguage();
  scene_ = gatherScene(runtime_.world());
  ui_.layOut(scene_, layout(), ads_.visibleBanners(layout()));
  walk_.layOut(scene_, runtime_.input(), layout(), ads_.visibleBanners(layout()));
  scene_.draw.seconds = static_cast<float>(ticksToSeconds(runtime_.frameTicks() * steps));
  draw();
  return open_;
}

void DesktopSession::applyDrive(int steps) {
  const ControlScheme scheme = controlScheme();
  ui_.setScheme(scheme);
  const TouchDrive touch = ui_.applyDrive(scene_, static_cast<float>(ticksToSeconds(runtime_.frameTicks() * steps)));
  const PadDrive pad = pads_.drive();
  // Tilt steers while the touch controls are up, as the wheel or buttons would.
  const float tilt = scheme == ControlScheme::Tilt && !scene_.controls.empty() ? tilt_.steer() : 0;
  // On foot the stick walks on the driving axes and JUMP is the hand brake's key.
  const WalkDrive walk = walk_.apply(runtime_.input());
  keys_.applyAxes(runtime_.input(), touch.steer + pad.steer + tilt + walk.x, touch.throttle + pad.throttle + walk.y,
                  touch.handBrake || pad.handBrake || walk.jump);
  runtime_.input().setAxis("Mouse X", runtime_.input().axis("Mouse X") + walk.lookX);
  runtime_.input().setAxis("Mouse Y", runtime_.input().axis("Mouse Y") + walk.lookY);
  // The player's steering sensitivity scales every steering source.
  const float sensitivity = static_cast<float>(readOption(runtime_.settings(), GameOption::Sensitivity)) / 100;
  runtime_.input().setAxis(VehicleDriveController::kSteerAxis,
                           runtime_.input().axis(VehicleDriveController::kSteerAxis) * sensitivity);
}

ControlScheme DesktopSession::controlScheme() {
  runtime_.input().setTiltAvailable(tilt_.available());
  const auto stored = static_cast<ControlScheme>(readOption(runtime_.settings(), GameOption::Controls));
  // Kept as the player chose it; played with buttons where nothing can tilt.
  return stored == ControlScheme::Tilt && !tilt_.available() ? ControlScheme::Buttons : stored;
}

void DesktopSession::followLanguage() {
  std::int32_t wanted = readOption(runtime_.settings(), GameOption::Language);
  if (static_cast<std::size_t>(wanted) >= languages().size()) wanted = 0;
  if (wanted == language_) return;
  language_ = wanted;
  std::string error;
  std::optional<Translations> texts = Translations::load(contentDir_ / "lang", languages()[wanted].code, error);
  // Without its table the game still runs, in its source language.
  if (!texts) runtime_.log().warn("Language: " + error);
  walkTexts_ = texts ? *texts : Translations();
  ui_.setTranslations(texts ? std::move(*texts) : Translations());
}

void DesktopSession::draw() {
  // The player's graphics quality, followed as soon as it changes.
  renderer_.setQuality(RenderQuality::level(readOption(runtime_.settings(), GameOption::Graphics)));
  renderer_.draw(scene_.draw, window_.width(), window_.height());
  ImGui_ImplOpenGL3_NewFrame();
  ImGui_ImplSDL2_NewFrame();
  ImGui::NewFrame();
  const ScreenLayout screen = layout();
  walk_.draw(*ImGui::GetBackgroundDrawList(), screen, walkTexts_);
  ui_.draw(*ImGui::GetBackgroundDrawList(), scene_, screen);
  ads_.draw(*ImGui::GetForegroundDrawList(), screen);
  ImGui::Render();
  ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

bool DesktopSession::run(std::optional<double> seconds, const std::filesystem::path& screenshot, std::string& error) {
  const Ticks frameTicks = runtime_.frameTicks();
  return runFrames(seconds ? (secondsToTicks(*seconds) + frameTicks - 1) / frameTicks : -1, screenshot, error);
}

bool DesktopSession::runFrames(std::int64_t target, const std::filesystem::path& screenshot, std::string& error) {
  const Ticks frameTicks = runtime_.frameTicks();
  const double countsPerTick = static_cast<double>(SDL_GetPerformanceFrequency()) / kTicksPerSecond;
  Uint64 last = SDL_GetPerformanceCounter();
  Ticks owed = frameTicks;  // the first game frame runs before the first drawing
  std::int64_t stepped = 0;
  for (;;) {
    const Uint64 now = SDL_GetPerformanceCounter();
    const Ticks elapsed = static_cast<Ticks>(static_cast<double>(now - last) / countsPerTick);
    if (stepped > 0) stats_.frameMs.push_back(ticksToSeconds(elapsed) * 1000);
    last = now;
    owed += elapsed;
    int steps = static_cast<int>(std::min<Ticks>(owed / frameTicks, kMaxStepsPerFrame));
    if (target >= 0) steps = static_cast<int>(std::min<std::int64_t>(steps, target - stepped));
    // A backlog beyond the frames run now is dropped: the game slows down
    // rather than racing to catch up.
    owed = steps == kMaxStepsPerFrame ? 0 : owed - steps * frameTicks;
    stepped += steps;
    const bool open = frame(steps);
    stats_.meshesMs = std::max(stats_.meshesMs, renderer_.staticBuildMs());
    if (measureWork_) {
      window_.finish();
      const double workMs =
          static_cast<double>(SDL_GetPerformanceCounter() - now) / countsPerTick / kTicksPerSecond * 1000;
      // The first frame builds the level's meshes: it counts to the start.
      if (stepped == steps)
        stats_.loadMs += workMs;
      else
        stats_.workMs.push_back(workMs);
    }
    const bool done = !open || (target >= 0 && stepped >= target);
    if (done && !screenshot.empty() && !window_.savePng(screenshot, error)) return false;
    present();
    if (stats_.firstFrameMs == 0 && stats_.launched != std::chrono::steady_clock::time_point{})
      stats_.firstFrameMs =
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - stats_.launched).count();
    if (done) return true;
    // Vsync holds present() to the display's rate; a driver without it (or
    // one that only claims it, as the offscreen one does) is paced here.
    const double spentMs =
        static_cast<double>(SDL_GetPerformanceCounter() - now) / countsPerTick / kTicksPerSecond * 1000;
    const double waitMs = ticksToSeconds(frameTicks) * 1000 - spentMs;
    if (waitMs > 1) SDL_Delay(static_cast<Uint32>(waitMs));
  }
}

}  // namespace hauler
