// hauler in a browser: the desktop front-end drawn on the page's canvas with
// WebGL 2, stepped from the browser's animation frames so the page never
// blocks. Under node (no page) it runs as the headless program does, so the
// autopilot can play the build's levels there.
//
// Saves go to /data, a folder the page keeps in the browser's IndexedDB
// (web/pre.js reads it before main starts). Each save that succeeded starts
// copying the folder back; a save is durable once that copy has finished.

#include <SDL.h>
#include <emscripten.h>

#include <cmath>
#include <filesystem>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/options.h"
#include "app/run.h"
#include "bot/autoplay_run.h"
#include "engine/desktop/ad_overlay.h"
#include "engine/desktop/desktop_session.h"
#include "engine/desktop/desktop_window.h"
#include "engine/desktop/ui_overlay.h"
#include "engine/runtime.h"
#include "platform/game_options.h"
#include "platform/ui.h"
#include "platform/vehicle.h"

// Defined in web/pre.js: copies /data to IndexedDB, one copy at a time.
EM_JS(void, hauler_sync_saves, (), { Module.haulerSyncSaves(); });
// (JavaScript written in C++ tokens: the formatter would split a `!==`.)
EM_JS(int, hauler_in_page, (), { return typeof document == 'undefined' ? 0 : 1; });
EM_JS(void, hauler_first_frame, (), { Module.haulerFirstFrame(); });
// Defined in web/pre.js: 1 when the content file is here, 0 while its
// environment's package is on its way (asking starts the download).
EM_JS(int, hauler_content_ready, (const char* file), { return Module.haulerContentReady(UTF8ToString(file)); });

namespace hauler {

namespace {

constexpr const char* kBrowserDataDir = "/data";
constexpr const char* kBrowserContentDir = "/content";  // packed by web/CMakeLists.txt
// The graphics quality a browser starts at (medium): drawn by a software
// WebGL in headless Chromium it holds some 33-45 frames a second in the city
// where the desktop's high holds 23-28. The player's own choice, once
// stored, is kept.
constexpr std::int32_t kBrowserGraphics = 1;

// What the page's test hook reads: the scene, the truck's place and heading,
// the saved progress and graphics quality, the buttons on screen in canvas
// pixels, frame rate.
nlohmann::json describe(Runtime& runtime, const ScreenLayout& screen, double fps, std::int64_t frames,
                        int autoplayStatus) {
  using nlohmann::json;
  json state;
  World& world = runtime.world();
  state["scene"] = world.activeSceneName();
  state["frames"] = frames;
  state["fps"] = fps;
  state["screen"] = {screen.width, screen.height};
  StoredSettings& saved = runtime.settings();
  state["cash"] = saved.get("Cash");
  state["cityLevelsOpen"] = saved.get("Levels_no");
  state["graphics"] = readOption(saved, GameOption::Graphics);
  const FrameScene scene = gatherScene(world);
  if (scene.vehicle) {
    const SceneObject& truck = scene.vehicle->object();
    const Vec3 p = truck.position(), f = truck.forward();
    state["truck"] = {{"x", p.x},
                      {"y", p.y},
                      {"z", p.z},
                      {"heading", std::atan2(f.x, f.z) * 180 / 3.14159265358979},
                      {"speed", scene.vehicle->forwardSpeed}};
    // The on-screen driving controls' centres.
    constexpr std::pair<const char*, Pedal> kControls[] = {{"gas", Pedal::Gas},
                                                           {"brake", Pedal::Brake},
                                                           {"left", Pedal::SteerLeft},
                                                           {"right", Pedal::SteerRight},
                                                           {"hand", Pedal::HandBrake}};
    for (const auto& [name, pedal] : kControls) {
      const PixelRect r = place(UiOverlay::controlRect(pedal), screen);
      state["controls"][name] = {{"x", (r.x0 + r.x1) / 2}, {"y", (r.y0 + r.y1) / 2}};
    }
  }
  json buttons = json::array();
  for (const PlacedWidget& w : scene.widgets) {
    const auto* b = dynamic_cast<const ButtonWidget*>(w.widget);
    if (!b || !b->live()) continue;
    const PixelRect r = place(b->rect, screen);
    buttons.push_back({{"name", b->object().name()},
                       {"label", b->label},
                       {"interactable", b->interactable},
                       {"x", (r.x0 + r.x1) / 2},
                       {"y", (r.y0 + r.y1) / 2}});
  }
  state["buttons"] = std::move(buttons);
  state["autoplayStatus"] = autoplayStatus;
  AdOverlay ads(runtime.primaryAds(), runtime.secondaryAds());
  if (ads.covering()) {
    const PixelRect r = place(AdOverlay::closeRect(), screen);
    state["adClose"] = {{"x", (r.x0 + r.x1) / 2}, {"y", (r.y0 + r.y1) / 2}};
  }
  return state;
}

// The game on the page: one displayed frame per animation frame, with the
// game frames real time has accumulated, as the desktop loop does.
class BrowserGame {
 public:
  BrowserGame(std::unique_ptr<Runtime> runtime, std::unique_ptr<DesktopWindow> window, const Options& options)
      : runtime_(std::move(runtime)),
        window_(std::move(window)),
        session_(*runtime_, *window_, {contentFolder(options), true}),
        last_(SDL_GetPerformanceCounter()),
        owed_(runtime_->frameTicks()) {
    current_ = this;
  }

  static BrowserGame* current() { return current_; }
  // How the page's autoplay run ended (its exit status); -1: none ran.
  static inline int autoplayStatus = -1;

  void frame() {
    const Uint64 now = SDL_GetPerformanceCounter();
    const double countsPerTick = static_cast<double>(SDL_GetPerformanceFrequency()) / kTicksPerSecond;
    const auto elapsed = static_cast<Ticks>(static_cast<double>(now - last_) / countsPerTick);
    last_ = now;
    if (frames_ > 0) recordFrame(ticksToSeconds(elapsed));
    const Ticks frameTicks = runtime_->frameTicks();
    owed_ += elapsed;
    const int steps = static_cast<int>(std::min<Ticks>(owed_ / frameTicks, DesktopSession::kMaxStepsPerFrame));
    // A backlog beyond the frames run now is dropped: the game slows down
    // rather than racing to catch up (a hidden tab gets no frames at all).
    owed_ = steps == DesktopSession::kMaxStepsPerFrame ? 0 : owed_ - steps * frameTicks;
    session_.frame(steps);
    session_.present();
    if (frames_++ == 0) hauler_first_frame();
  }

  const char* state() {
    state_ = describe(*runtime_, session_.layout(), fps(), frames_, autoplayStatus).dump();
    return state_.c_str();
  }

 private:
  void recordFrame(double seconds) { recent_[frames_ % recent_.size()] = seconds; }
  [[nodiscard]] double fps() const {
    const std::size_t n = std::min<std::size_t>(recent_.size(), frames_ > 1 ? frames_ - 1 : 0);
    double total = 0;
    for (std::size_t i = 0; i < n; ++i) total += recent_[i];
    return total > 0 ? static_cast<double>(n) / total : 0;
  }

  static inline BrowserGame* current_ = nullptr;

  std::unique_ptr<Runtime> runtime_;
  std::unique_ptr<DesktopWindow> window_;
  DesktopSession session_;
  Uint64 last_;
  Ticks owed_;
  std::int64_t frames_ = 0;
  std::vector<double> recent_ = std::vector<double>(60, 0.0);  // the last second's frame times
  std::string state_;
};

// The autopilot plays levels on the page (?autoplay=city:0) before the game
// starts, saving to the page's storage as a player's run would.
int autoplayInPage(const Options& options) {
  const std::unique_ptr<Runtime> runtime =
      makeGameRuntime(options, SaveData::PlayersFolder, printLogLines(std::cerr, logLevel(options, LogLevel::Warning)),
                      std::cerr, hauler_sync_saves);
  if (!loadContent(*runtime, options, std::cerr)) return 1;
  AutoplayPlan plan;
  plan.levels = options.autoplay;
  plan.truck = options.truck;
  return autoplay(
      runtime->world(), [&runtime] { runtime->step(); }, plan, std::cout, std::cerr);
}

int runInPage(Options options) {
  if (options.dataDir.empty()) options.dataDir = kBrowserDataDir;
  if (options.contentDir.empty()) options.contentDir = kBrowserContentDir;
  if (!options.autoplay.empty()) {
    BrowserGame::autoplayStatus = autoplayInPage(options);
    options.autoplay.clear();
  }
  std::string error;
  WindowOptions wo;
  wo.fontFile = std::filesystem::path(options.contentDir) / "fonts" / "DejaVuSans-Bold.ttf";
  std::unique_ptr<DesktopWindow> window = DesktopWindow::open(wo, error);
  if (!window) {
    std::cerr << "hauler: " << error << "\n";
    return 1;
  }
  std::unique_ptr<Runtime> runtime =
      makeGameRuntime(options, SaveData::PlayersFolder, printLogLines(std::cerr, logLevel(options, LogLevel::Warning)),
                      std::cerr, hauler_sync_saves);
  // A store found damaged was moved aside on opening: keep that too.
  hauler_sync_saves();
  // An environment's scene loads once its content package has arrived; the
  // menu's loading panel stays up meanwhile.
  SceneList& scenes = runtime->scenes();
  scenes.setGate([&scenes](std::string_view name) {
    const std::filesystem::path file = scenes.fileOf(name);
    return file.empty() || hauler_content_ready(file.lexically_normal().c_str()) != 0;
  });
  if (!runtime->settings().has(optionInfo(GameOption::Graphics).key))
    writeOption(runtime->settings(), GameOption::Graphics, kBrowserGraphics);
  if (!startGame(*runtime, options, std::cerr)) return 1;
  // The game lives as long as the page; the browser calls frame() from now on.
  auto* game = new BrowserGame(std::move(runtime), std::move(window), options);
  emscripten_set_main_loop_arg([](void* g) { static_cast<BrowserGame*>(g)->frame(); }, game, 0, true);
  return 0;
}

}  // namespace

}  // namespace hauler

// The page's read-only test hook: the game's state as JSON.
extern "C" EMSCRIPTEN_KEEPALIVE const char* hauler_state() {
  static std::string none;
  hauler::BrowserGame* game = hauler::BrowserGame::current();
  if (!game) {
    none = nlohmann::json{{"scene", nullptr}, {"autoplayStatus", hauler::BrowserGame::autoplayStatus}}.dump();
    return none.c_str();
  }
  return game->state();
}

int main(int argc, char** argv) {
  hauler::CommandLine line = hauler::readCommandLine({argv + 1, argv + argc}, std::cout, std::cerr);
  if (line.exitStatus) return *line.exitStatus;
  if (hauler_in_page()) return hauler::runInPage(std::move(line.options));
  hauler::Options& options = line.options;
  if (options.contentDir.empty()) options.contentDir = hauler::kBrowserContentDir;
  if (!options.autoplay.empty()) return hauler::runAutoplay(options, std::cout, std::cerr);
  return hauler::runHeadless(options, std::cout, std::cerr);
}
