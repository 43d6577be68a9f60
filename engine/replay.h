#pragma once
// Recorded runs: the input of every frame of a level run, with what must
// match for a playback to give the same outcome: the engine and platform
// (physics results differ slightly between builds), the content's hash, the
// random seed and where the run starts. Runs are deterministic, so feeding
// the frames back gives the same run; the file also keeps the outcome and
// the truck's final position, so a playback can tell that it matched.
//
// A frame lists what changed before it ran: axes set, keys pressed and
// released, buttons clicked, pressed or released (a button by its index
// among the scene's buttons in creation order, and its object's name), and
// what the player did on an ad's own screen. A run recorded in a window
// starts when its level scene loads, from the random source's state then.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/simulated_ad_networks.h"
#include "platform/math.h"
#include "platform/replays.h"
#include "platform/world.h"

namespace hauler {

class Runtime;

struct ReplayStart {
  std::string scene;       // the level scene loaded at frame 0
  std::int32_t level = 0;  // MainMenu.levelNo when it loads
  std::int32_t truck = 0;  // MainMenu.Carnum when it loads
  std::uint32_t seed = 1;
  // The random source's state at frame 0; empty: as seeded with `seed`.
  std::string random;
};

struct ReplayEnd {
  std::string outcome;  // "completed", "failed" or "undecided"
  Vec3 truck;           // the truck's final position
};

struct ReplayButton {
  std::int32_t index = 0;
  std::string name;
  World::ButtonAction action = World::ButtonAction::Click;
  bool operator==(const ReplayButton&) const = default;
};

struct ReplayFrame {
  std::int64_t frame = 0;
  std::vector<ReplayButton> buttons;  // done first, in order
  std::vector<AdAction> ads;          // then these, in order
  std::vector<std::pair<std::string, float>> axes;
  std::vector<std::string> pressed, released;
  std::vector<std::string> held;  // down already when the run began (frame 0 only)
  bool operator==(const ReplayFrame&) const = default;
};

struct Replay {
  std::string engine;   // engineId() of the recording build
  std::string content;  // contentHash() of the recording's content
  ReplayStart start;
  std::int64_t frameCount = 0;
  std::vector<ReplayFrame> frames;  // only frames where something changed, in order
  ReplayEnd end;

  bool write(const std::filesystem::path& file, std::string& error) const;
  // nullopt with a one-line reason when the file is unreadable or malformed.
  [[nodiscard]] static std::optional<Replay> read(const std::filesystem::path& file, std::string& error);
};

// The game's version, the system, the processor, the compiler and the
// physics library: builds that may step differently have different ids.
[[nodiscard]] std::string engineId();
// A hash over the content a run depends on (build list, settings, scenes:
// names and bytes), in hex.
[[nodiscard]] std::string contentHash(const std::filesystem::path& contentDir);
// The same, worked out on a thread of its own at the least priority: reading
// the scenes takes tens of milliseconds, which a window's start does not wait
// for, even on one core.
[[nodiscard]] std::shared_future<std::string> contentHashLater(const std::filesystem::path& contentDir);
// Why a recording cannot be played here, or empty when it can.
[[nodiscard]] std::string replayMismatch(const Replay& replay, const std::string& engine, const std::string& content);

// Records the frames of a runtime from now on: what the input holds at the
// start of each frame against the frame before, and the buttons used since.
// It keeps compact events, not frames, in buffers that only grow when full,
// so a frame costs no allocation (beyond a name never seen before).
class ReplayRecorder {
 public:
  explicit ReplayRecorder(Runtime& runtime);
  ReplayRecorder(const ReplayRecorder&) = delete;
  ReplayRecorder& operator=(const ReplayRecorder&) = delete;
  ~ReplayRecorder();

  // The frames so far.
  [[nodiscard]] std::vector<ReplayFrame> frames() const;
  [[nodiscard]] std::int64_t frameCount() const { return frame_; }

  // Starts over with the next frame as frame 0, from an input with nothing
  // set: what is held or set then is recorded in that frame.
  void restart();
  // Records nothing until the next restart().
  void stop() { recording_ = false; }
  [[nodiscard]] bool recording() const { return recording_; }
  // The front-end reports the player's actions on ads here.
  void adAction(AdAction action);

 private:
  enum class Kind : std::uint8_t { Button, Ad, Axis, Press, Release, Hold };
  struct Event {
    std::int64_t frame;
    Kind kind;
    std::uint8_t action;  // World::ButtonAction or AdAction
    std::uint16_t name;   // into names_
    std::int32_t index;   // a button's
    float value;          // an axis's
  };

  void onFrame();
  std::uint16_t nameIndex(std::string_view name);
  void add(Kind kind, std::string_view name, float value = 0);

  Runtime& runtime_;
  std::vector<Event> events_;
  std::vector<std::string> names_;
  std::vector<std::pair<std::uint16_t, float>> lastAxes_;
  std::vector<std::uint16_t> lastHeld_, held_;
  std::int64_t frame_ = 0;
  bool recording_ = true;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// What the game tells a run keeper: the level run the active scene starts
// (nullopt when it is no level), and how the run stands.
struct LevelRunProbe {
  std::function<std::optional<ReplayStart>(World&)> start;
  std::function<ReplayEnd(World&)> state;
};

// Keeps the last level run of a played game: records each level from the
// frame its scene loaded until its outcome is decided, keeps the last one
// that ended, and writes it to the save folder when the game asks.
class RunKeeper final : public RunReplays {
 public:
  // `saveFolder` empty: the run keeps no save folder (saveLast() says so).
  // `content` is the content's hash, waited for when a run is first kept.
  RunKeeper(Runtime& runtime, LevelRunProbe probe, std::string engine, std::shared_future<std::string> content,
            std::filesystem::path saveFolder);
  RunKeeper(const RunKeeper&) = delete;
  RunKeeper& operator=(const RunKeeper&) = delete;
  ~RunKeeper() override;

  void adAction(AdAction action) { recorder_->adAction(action); }
  // The last level run that ended.
  [[nodiscard]] const std::optional<Replay>& last() const { return last_; }
  // The run under way as it stands (undecided), or else the last that ended.
  [[nodiscard]] std::optional<Replay> latest() const;
  [[nodiscard]] std::optional<std::string> saveLast(std::string& error) override;

  // Where saveLast() writes: "replays" in the save folder.
  static constexpr const char* kFolder = "replays";

 private:
  void onFrame();
  [[nodiscard]] Replay current(ReplayEnd end) const;

  Runtime& runtime_;
  LevelRunProbe probe_;
  std::string engine_;
  std::shared_future<std::string> content_;
  std::filesystem::path saveFolder_;
  std::uint64_t seenLoads_ = 0;
  std::optional<ReplayStart> start_;  // set while a level run is recorded
  std::optional<Replay> last_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  std::unique_ptr<ReplayRecorder> recorder_;  // made after this keeper's hook, so its hook runs second
};

// Feeds a recording's frames into a runtime, one per step.
class ReplayPlayer {
 public:
  ReplayPlayer(Runtime& runtime, const Replay& replay);
  ReplayPlayer(const ReplayPlayer&) = delete;
  ReplayPlayer& operator=(const ReplayPlayer&) = delete;
  ~ReplayPlayer();

  [[nodiscard]] bool finished() const { return frame_ >= replay_.frameCount; }
  // Set when a recorded button is not in the scene as recorded.
  [[nodiscard]] const std::string& error() const { return error_; }

 private:
  void onFrame();

  Runtime& runtime_;
  const Replay& replay_;
  std::size_t next_ = 0;
  std::int64_t frame_ = 0;
  std::string error_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace hauler
