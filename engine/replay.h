#pragma once
// Recorded runs: the input of every frame of a level run, with what must
// match for a playback to give the same outcome: the engine and platform
// (physics results differ slightly between builds), the content's hash, the
// random seed and where the run starts. Runs are deterministic, so feeding
// the frames back gives the same run; the file also keeps the outcome and
// the truck's final position, so a playback can tell that it matched.
//
// A frame lists what changed before it ran: axes set, keys pressed and
// released, and buttons clicked, pressed or released (a button by its index
// among the scene's buttons in creation order, and its object's name).

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/math.h"
#include "platform/world.h"

namespace hauler {

class Runtime;

struct ReplayStart {
  std::string scene;       // the level scene loaded at frame 0
  std::int32_t level = 0;  // MainMenu.levelNo when it loads
  std::int32_t truck = 0;  // MainMenu.Carnum when it loads
  std::uint32_t seed = 1;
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
  std::vector<std::pair<std::string, float>> axes;
  std::vector<std::string> pressed, released;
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
// Why a recording cannot be played here, or empty when it can.
[[nodiscard]] std::string replayMismatch(const Replay& replay, const std::string& engine, const std::string& content);

// Records the frames of a runtime from now on: what the input holds at the
// start of each frame against the frame before, and the buttons used since.
class ReplayRecorder {
 public:
  explicit ReplayRecorder(Runtime& runtime);
  ReplayRecorder(const ReplayRecorder&) = delete;
  ReplayRecorder& operator=(const ReplayRecorder&) = delete;
  ~ReplayRecorder();

  // The frames so far.
  [[nodiscard]] const std::vector<ReplayFrame>& frames() const { return frames_; }
  [[nodiscard]] std::int64_t frameCount() const { return frame_; }

 private:
  void onFrame();

  Runtime& runtime_;
  std::vector<ReplayFrame> frames_;
  std::vector<ReplayButton> pendingButtons_;
  std::map<std::string, float, std::less<>> lastAxes_;
  std::set<std::string, std::less<>> lastHeld_;
  std::int64_t frame_ = 0;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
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
