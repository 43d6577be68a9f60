#pragma once
// The headless runtime: a World with every service plugged in, stepped at a
// fixed frame time. Tests, the autopilot, benchmarks and the executable's
// headless mode all run the game through it; the desktop front-end drives
// the same runtime with real frame times.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/scene_list.h"
#include "engine/scripted_physics.h"
#include "engine/simulated_ad_networks.h"
#include "platform/audio.h"
#include "platform/component_type.h"
#include "platform/services.h"
#include "platform/world.h"

namespace hauler {

struct RuntimeOptions {
  std::uint32_t seed = 1;
  int framesPerSecond = 60;
  // The settings store; an in-memory store when not given.
  std::unique_ptr<StoredSettings> settings;
  // Called after each save the game made that succeeded (the browser copies
  // the store to its persistent storage then).
  std::function<void()> afterSave;
  // The physics backend; the scripted backend when not given.
  std::unique_ptr<PhysicsBackend> physics;
  // Registers component classes; the engine's own when not given.
  std::function<void(ComponentRegistry&)> registerComponents;
};

class Runtime {
 public:
  explicit Runtime(RuntimeOptions options = {});
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;
  ~Runtime();

  [[nodiscard]] World& world() { return *world_; }
  [[nodiscard]] SceneList& scenes() { return scenes_; }
  // The store itself; the game reaches it through the world, where a save
  // that fails is also reported as a warning in the debug log.
  [[nodiscard]] StoredSettings& settings() { return *settings_; }
  [[nodiscard]] AudioSystem& audio() { return audio_; }
  [[nodiscard]] RecordingApplication& app() { return app_; }
  // The simulated ad networks, scriptable per test; they deliver their
  // callbacks at the start of a later frame.
  [[nodiscard]] SimulatedPrimaryNetwork& primaryAds() { return primaryAds_; }
  [[nodiscard]] SimulatedSecondaryNetwork& secondaryAds() { return secondaryAds_; }
  [[nodiscard]] DebugLog& log() { return world_->log(); }
  [[nodiscard]] InputState& input() { return world_->input(); }
  // The scripted backend, or nullptr when another backend runs.
  [[nodiscard]] ScriptedPhysics* scripted() { return scripted_; }
  [[nodiscard]] const ComponentRegistry& registry() const { return registry_; }

  // Loads a scene of the build at once; false with a message on failure.
  bool load(std::string_view name, std::string* error = nullptr);
  // One frame at the fixed frame time.
  void step(int frames = 1);
  // Whole frames covering the given scaled-or-not wall seconds.
  void runSeconds(double seconds);
  [[nodiscard]] Ticks frameTicks() const { return frameTicks_; }

  // Clicks the first live button of the object with this name.
  bool press(std::string_view objectName);

  // Injected contacts (scripted backend only).
  void beginTrigger(SceneObject& a, SceneObject& b);
  void endTrigger(SceneObject& a, SceneObject& b);
  void beginCollision(SceneObject& a, SceneObject& b);
  void endCollision(SceneObject& a, SceneObject& b);

  // Called at the start of every frame, before the ad networks deliver
  // their answers and the World runs.
  void addFrameHook(std::function<void(Runtime&)> hook) { hooks_.push_back(std::move(hook)); }

 private:
  ScriptedPhysics& requireScripted();

  ComponentRegistry registry_;
  std::unique_ptr<StoredSettings> settings_;
  std::unique_ptr<StoredSettings> reportedSettings_;
  std::unique_ptr<PhysicsBackend> physics_;
  ScriptedPhysics* scripted_ = nullptr;
  AudioSystem audio_;
  RecordingApplication app_;
  SimulatedPrimaryNetwork primaryAds_;
  SimulatedSecondaryNetwork secondaryAds_;
  SceneList scenes_;
  std::unique_ptr<World> world_;
  Ticks frameTicks_;
  std::vector<std::function<void(Runtime&)>> hooks_;
};

}  // namespace hauler
