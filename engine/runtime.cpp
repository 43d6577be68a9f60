#include "engine/runtime.h"

#include <cstdio>
#include <cstdlib>

#include "engine/memory_store.h"
#include "platform/engine_components.h"
#include "platform/ui.h"

namespace hauler {

namespace {

// The store as the game's components see it: the game carries on after a
// failed save, so the failure is told here, once for every failed save,
// for the player and the debug log.
class ReportedSettings final : public StoredSettings {
 public:
  // `log` gives the world's log, or null while the world is torn down.
  ReportedSettings(StoredSettings& store, std::function<DebugLog*()> log, std::function<void()> afterSave)
      : store_(store), log_(std::move(log)), afterSave_(std::move(afterSave)) {}
  [[nodiscard]] std::int32_t get(std::string_view key) const override { return store_.get(key); }
  void set(std::string_view key, std::int32_t value) override { store_.set(key, value); }
  [[nodiscard]] bool has(std::string_view key) const override { return store_.has(key); }
  bool save() override {
    if (store_.save()) {
      if (afterSave_) afterSave_();
      return true;
    }
    // The log is asked for at each failure because the wrapper is built before the world and can
    // be called while the world is being destroyed.
    if (DebugLog* log = log_()) log->warn("Settings: " + store_.lastError());
    return false;
  }
  [[nodiscard]] const std::string& lastError() const override { return store_.lastError(); }

 private:
  StoredSettings& store_;
  std::function<DebugLog*()> log_;
  std::function<void()> afterSave_;
};

}  // namespace

// A frame rate of 0 or less falls back to 60. The world receives pointers to this object's
// members, so they must stay in place for as long as it lives.
Runtime::Runtime(RuntimeOptions options)
    : settings_(options.settings ? std::move(options.settings) : std::make_unique<MemoryStore>()),
      physics_(std::move(options.physics)),
      frameTicks_(kTicksPerSecond / (options.framesPerSecond > 0 ? options.framesPerSecond : 60)) {
  if (options.registerComponents) {
    options.registerComponents(registry_);
  } else {
    registerEngineComponents(registry_);
  }
  if (!physics_) {
    auto scripted = std::make_unique<ScriptedPhysics>();
    // Set only for the backend made here. A scripted backend passed in through the options leaves
    // it null, and injected contacts then abort.
    scripted_ = scripted.get();
    physics_ = std::move(scripted);
  }
  WorldServices services;
  reportedSettings_ = std::make_unique<ReportedSettings>(
      *settings_, [this] { return world_ ? &world_->log() : nullptr; }, std::move(options.afterSave));
  services.settings = reportedSettings_.get();
  services.physics = physics_.get();
  services.app = &app_;
  services.scenes = &scenes_;
  services.audio = &audio_;
  services.primaryAds = &primaryAds_;
  services.secondaryAds = &secondaryAds_;
  world_ = std::make_unique<World>(registry_, services);
  world_->random().seed(options.seed);
  world_->clock().setFixedStep(frameTicks_);
}

// reset() clears the pointer before it destroys the World, so a save made during teardown finds no
// log and skips the warning instead of reaching into a half-destroyed world.
Runtime::~Runtime() { world_.reset(); }

bool Runtime::load(std::string_view name, std::string* error) {
  std::string message;
  const bool ok = world_->loadSceneNow(name, message);
  if (!ok) {
    // `error` is written only on failure and may be null; the log gets the message either way.
    if (error) *error = message;
    world_->log().diagnostic("SceneLoader: " + message);
  }
  return ok;
}

void Runtime::step(int frames) {
  for (int i = 0; i < frames; ++i) {
    // Hooks first: what they feed in (a recording's button and ad actions)
    // stands where the player's input stands in a window, before the frame.
    for (auto& hook : hooks_) hook(*this);
    // The networks answer from the start of a frame, never inside a call.
    const Ticks now = world_->clock().realNow() + frameTicks_;
    primaryAds_.updateTicks(now);
    secondaryAds_.updateTicks(now);
    world_->frame(frameTicks_);
  }
}

void Runtime::runSeconds(double seconds) {
  const Ticks total = secondsToTicks(seconds);
  // Rounds up to whole frames: with 10-tick frames, 25 ticks give (25 + 9) / 10 = 3 frames, and 20
  // ticks give exactly 2.
  step(static_cast<int>((total + frameTicks_ - 1) / frameTicks_));
}

bool Runtime::press(std::string_view objectName) {
  SceneObject* o = world_->findNamed(objectName);
  if (!o) return false;
  auto* button = o->get<ButtonWidget>();
  // False also when the object has no button or click() itself returns false.
  return button && button->click();
}

// Ends the process instead of ignoring the call, so a test cannot pass with contacts that were
// never injected.
ScriptedPhysics& Runtime::requireScripted() {
  if (!scripted_) {
    std::fputs("hauler: fatal: injected contacts need the scripted physics backend\n", stderr);
    std::abort();
  }
  return *scripted_;
}

void Runtime::beginTrigger(SceneObject& a, SceneObject& b) { requireScripted().beginTrigger(a, b); }
void Runtime::endTrigger(SceneObject& a, SceneObject& b) { requireScripted().endTrigger(a, b); }
void Runtime::beginCollision(SceneObject& a, SceneObject& b) { requireScripted().beginCollision(a, b); }
void Runtime::endCollision(SceneObject& a, SceneObject& b) { requireScripted().endCollision(a, b); }

}  // namespace hauler
