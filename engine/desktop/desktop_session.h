#pragma once
// The game played in a window: the same runtime as headless, stepped at its
// fixed frame time by a fixed-timestep loop paced by vsync (or by the clock
// when the driver has none), with the scene drawn, its UI and ads on top,
// sound mixed and the player's keyboard and mouse fed into the game.
//
// Each displayed frame: window events (pointer to the ads, then the UI; keys
// to the input), touch controls and axes, the game frames that real time
// has accumulated (at most kMaxStepsPerFrame, so a slow machine slows the
// game instead of stalling it), the sound's players, then the drawing.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/desktop/ad_overlay.h"
#include "engine/desktop/desktop_window.h"
#include "engine/desktop/frame_scene.h"
#include "engine/desktop/gamepad.h"
#include "engine/desktop/input_mapper.h"
#include "engine/desktop/render/scene_renderer.h"
#include "engine/desktop/sound_mixer.h"
#include "engine/desktop/tilt_sensor.h"
#include "engine/desktop/ui_overlay.h"
#include "engine/desktop/walk_controls.h"
#include "engine/runtime.h"

union SDL_Event;

namespace hauler {

struct SessionOptions {
  std::filesystem::path contentDir;
  bool audio = true;
  // Waits for each drawn frame to finish and records the frame's work
  // (events, game frames, drawing) apart from the pacing.
  bool measureWork = false;
  // A recording plays the game: the player's keys, pointer and controllers
  // do not reach it (the window still closes and goes full screen).
  bool playback = false;
};

// Frame times of the displayed frames and the process's memory. The paced
// frame time is held to the display's rate; the work time is what a frame
// costs up to a finished picture, the measure of how much room is left.
struct FrameStats {
  std::vector<double> frameMs;
  std::vector<double> workMs;  // only when measured
  int gameFrames = 0;
  double loadMs = 0;    // the start: scene load and first frame, set by the caller
  double sceneMs = 0;   // the scene load alone, set by the caller
  double meshesMs = 0;  // the longest build of the static world's meshes
  // When the run began (set by the caller), how long after it the window
  // first showed its background colour (set by the caller) and the game's
  // first frame: the cold start as the player sees it.
  std::chrono::steady_clock::time_point launched{};
  double paintedMs = 0;
  double firstFrameMs = 0;

  [[nodiscard]] double meanMs() const { return mean(frameMs); }
  [[nodiscard]] double percentileMs(double p) const { return percentile(frameMs, p); }
  [[nodiscard]] static double mean(const std::vector<double>& ms);
  [[nodiscard]] static double percentile(const std::vector<double>& ms, double p);
  [[nodiscard]] std::string report() const;
};

// Resident memory of this process now and at its peak, in megabytes (0 when
// the system does not say).
struct MemoryUse {
  double residentMb = 0, peakMb = 0;
};
[[nodiscard]] MemoryUse memoryUse();

class DesktopSession {
 public:
  DesktopSession(Runtime& runtime, DesktopWindow& window, SessionOptions options);
  DesktopSession(const DesktopSession&) = delete;
  DesktopSession& operator=(const DesktopSession&) = delete;

  // Window events, then `steps` game frames, then the drawing; false once
  // the window was closed or the game asked to quit. The frame is drawn but
  // not yet shown: read it with the window's readPixels(), then present().
  bool frame(int steps);
  void present() { window_.present(); }

  // Plays until the window closes, the game quits, or `seconds` of game time
  // have passed; then writes the last frame to `screenshot` when given.
  // Returns false with a message when the screenshot cannot be written.
  bool run(std::optional<double> seconds, const std::filesystem::path& screenshot, std::string& error);
  // The same, ending after `frames` game frames at most (-1: no limit).
  bool runFrames(std::int64_t frames, const std::filesystem::path& screenshot, std::string& error);
  // Told of each action the player takes on an ad (a run recorder listens).
  void setAdObserver(std::function<void(AdAction)> observer) { ads_.setActionObserver(std::move(observer)); }

  [[nodiscard]] const FrameStats& stats() const { return stats_; }
  [[nodiscard]] FrameStats& stats() { return stats_; }
  [[nodiscard]] const SoundMixer& mixer() const { return mixer_; }
  [[nodiscard]] ScreenLayout layout() const;
  [[nodiscard]] int gamepadCount() const { return pads_.count(); }
  // The scene as last laid out: its widgets and the driving controls shown.
  [[nodiscard]] const FrameScene& scene() const { return scene_; }
  // The on-foot controls are on screen (engine/desktop/walk_controls.h).
  [[nodiscard]] bool walkControlsShown() const { return walk_.shown(); }
  [[nodiscard]] const SceneRenderer& renderer() const { return renderer_; }

  static constexpr int kMaxStepsPerFrame = 4;

 private:
  void handleEvents();
  // The player's touch controls, controllers and keys onto the drive axes.
  void applyDrive(int steps);
  void handlePointer(const SDL_Event& e);
  bool pressShortcut(DriveAction action);
  void applyPointerMode();
  void draw();
  // Loads the stored language's table when it differs from the one shown.
  void followLanguage();
  // The stored touch controls as they can be played here; tells the game
  // whether tilt is offered.
  ControlScheme controlScheme();

  Runtime& runtime_;
  DesktopWindow& window_;
  SceneRenderer renderer_;
  UiOverlay ui_;
  WalkControls walk_;
  Translations walkTexts_;
  AdOverlay ads_;
  InputMapper keys_;
  Gamepads pads_;
  TiltSensor tilt_;
  SoundMixer mixer_;
  FrameScene scene_;
  FrameStats stats_;
  bool measureWork_ = false;
  bool playback_ = false;
  bool open_ = true;
  std::filesystem::path contentDir_;
  std::int32_t language_ = -1;  // index shown; -1 before the first
};

}  // namespace hauler
