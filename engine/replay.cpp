/*
 * Turns the input of a level run into compact events, stores the run as a JSON file and feeds it
 * back frame by frame. A recorder notes changes in its frame hook and button use through the
 * world's observer; frames() groups those events into the list a Replay holds. A keeper restarts
 * the recorder when a level scene loads and builds a Replay once the probe reports an outcome,
 * which saveLast() can then write out. Recorder and player both number frames by counting their
 * own hook calls from 0, so playback must begin at the same point of the run as the recording did.
 */
#include "engine/replay.h"

#include <LinearMath/btScalar.h>
#include <sys/utsname.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

#include "engine/host_os.h"
#include "engine/runtime.h"
#include "platform/ui.h"

#ifndef HAULER_VERSION
// Ends up in engineId(), so builds made without the macro share this version and are told apart
// only by system, compiler and physics library.
#define HAULER_VERSION "unknown"
#endif

namespace hauler {

namespace {

using Json = nlohmann::json;

constexpr const char* kFormat = "hauler-replay";
// 2: ad actions, keys held at the start and the random source's state.
constexpr int kFormatVersion = 2;
// Version 1 files may lack "ads", "held" and "random", so frameFrom() and read() treat those
// entries as optional.
constexpr int kOldestFormatVersion = 1;

// Writing and reading both go through this table, so the names in a file cannot drift apart from
// the actions they stand for. Changing a name here makes files that hold the old one unreadable.
constexpr std::array<std::pair<World::ButtonAction, const char*>, 3> kActions{
    {{World::ButtonAction::Click, "click"},
     {World::ButtonAction::Press, "press"},
     {World::ButtonAction::Release, "release"}}};

const char* actionName(World::ButtonAction a) {
  for (const auto& [action, name] : kActions)
    if (action == a) return name;
  return "click";
}

// Leaves `out` untouched when the name is unknown; frameFrom() turns the false result into an
// exception that quotes the text.
bool actionNamed(const std::string& text, World::ButtonAction& out) {
  for (const auto& [action, name] : kActions)
    if (text == name) {
      out = action;
      return true;
    }
  return false;
}

constexpr std::array<std::pair<AdAction, const char*>, 3> kAdActions{
    {{AdAction::CloseFullScreen, "close"}, {AdAction::ClickFullScreen, "click"}, {AdAction::ClickBanner, "banner"}}};

const char* adActionName(AdAction a) {
  for (const auto& [action, name] : kAdActions)
    if (action == a) return name;
  return "close";
}

// Throws on an unknown name instead of falling back to a default, so a damaged file is refused by
// read() and not played with a different action.
AdAction adActionNamed(const std::string& text) {
  for (const auto& [action, name] : kAdActions)
    if (text == name) return action;
  throw std::invalid_argument("unknown ad action '" + text + "'");
}

// Writes only the lists that hold something, which keeps a long run's file small. Frame 7 with one
// click and one key becomes {"buttons":[[2,"Play","click"]],"f":7,"pressed":["Space"]};
// frameFrom() reads the button's three parts by position, so their order is part of the format.
Json frameJson(const ReplayFrame& f) {
  Json j{{"f", f.frame}};
  if (!f.buttons.empty()) {
    Json buttons = Json::array();
    for (const ReplayButton& b : f.buttons) buttons.push_back({b.index, b.name, actionName(b.action)});
    j["buttons"] = std::move(buttons);
  }
  if (!f.ads.empty()) {
    Json ads = Json::array();
    for (const AdAction a : f.ads) ads.push_back(adActionName(a));
    j["ads"] = std::move(ads);
  }
  if (!f.axes.empty()) {
    // A JSON object holds one value per name and keeps its names sorted, so axes come back from a
    // file in name order, not in the order they were recorded.
    Json axes = Json::object();
    for (const auto& [name, value] : f.axes) axes[name] = value;
    j["axes"] = std::move(axes);
  }
  if (!f.pressed.empty()) j["pressed"] = f.pressed;
  if (!f.released.empty()) j["released"] = f.released;
  if (!f.held.empty()) j["held"] = f.held;
  return j;
}

// Reads one frame; throws nlohmann's type errors on a malformed entry.
ReplayFrame frameFrom(const Json& j) {
  ReplayFrame f;
  f.frame = j.at("f").get<std::int64_t>();
  if (j.contains("buttons"))
    for (const Json& b : j.at("buttons")) {
      ReplayButton button{b.at(0).get<std::int32_t>(), b.at(1).get<std::string>()};
      if (!actionNamed(b.at(2).get<std::string>(), button.action))
        throw std::invalid_argument("unknown button action '" + b.at(2).get<std::string>() + "'");
      f.buttons.push_back(std::move(button));
    }
  if (j.contains("ads"))
    for (const Json& a : j.at("ads")) f.ads.push_back(adActionNamed(a.get<std::string>()));
  if (j.contains("axes"))
    for (const auto& [name, value] : j.at("axes").items()) f.axes.emplace_back(name, value.get<float>());
  if (j.contains("pressed")) f.pressed = j.at("pressed").get<std::vector<std::string>>();
  if (j.contains("released")) f.released = j.at("released").get<std::vector<std::string>>();
  if (j.contains("held")) {
    if (f.frame != 0) throw std::invalid_argument("keys held at the start in frame " + std::to_string(f.frame));
    f.held = j.at("held").get<std::vector<std::string>>();
  }
  return f;
}

}  // namespace

// ---------------------------------------------------------------- the file

bool Replay::write(const std::filesystem::path& file, std::string& error) const {
  Json frameList = Json::array();
  for (const ReplayFrame& f : frames) frameList.push_back(frameJson(f));
  Json startJson{{"scene", start.scene}, {"level", start.level}, {"truck", start.truck}, {"seed", start.seed}};
  if (!start.random.empty()) startJson["random"] = start.random;
  const Json j{{"format", kFormat},
               {"version", kFormatVersion},
               {"engine", engine},
               {"content", content},
               {"start", std::move(startJson)},
               {"frameCount", frameCount},
               {"frames", std::move(frameList)},
               {"end", {{"outcome", end.outcome}, {"truck", {end.truck.x, end.truck.y, end.truck.z}}}}};
  // Written beside the file and moved over it: a failed write leaves no
  // half file, and an older file of that name stays whole.
  std::filesystem::path temporary = file;
  temporary += ".part";
  {
    // The inner block closes the stream before the rename below, so the file is complete when it
    // takes its final name.
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << j.dump() << "\n";
    // Stream errors stick, so this one test also catches a failed open and a failed write above,
    // not just a failed flush.
    if (!out.flush()) {
      out.close();
      std::error_code ignored;
      std::filesystem::remove(temporary, ignored);
      error = "cannot write the replay " + file.string();
      return false;
    }
  }
  std::error_code ec;
  std::filesystem::rename(temporary, file, ec);
  if (ec) {
    // Reusing `ec` is fine here: the rename's failure is already established, and the message does
    // not quote the code.
    std::filesystem::remove(temporary, ec);
    error = "cannot write the replay " + file.string();
    return false;
  }
  return true;
}

std::optional<Replay> Replay::read(const std::filesystem::path& file, std::string& error) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    error = "cannot read the replay " + file.string();
    return std::nullopt;
  }
  try {
    const Json j = Json::parse(in);
    // The object test must come first, because value() throws on anything that is not an object. A
    // valid JSON file of another sort thus gets this message and not the "malformed" one.
    if (!j.is_object() || j.value("format", "") != kFormat) {
      error = file.string() + " is not a hauler replay";
      return std::nullopt;
    }
    // Checked before the other fields are read, so a file from a newer format is reported by its
    // version and not by whichever field happens to have changed.
    if (const int version = j.at("version").get<int>(); version < kOldestFormatVersion || version > kFormatVersion) {
      error = "the replay " + file.string() + " has format version " + std::to_string(version) +
              "; this build reads versions " + std::to_string(kOldestFormatVersion) + " to " +
              std::to_string(kFormatVersion);
      return std::nullopt;
    }
    Replay r;
    r.engine = j.at("engine").get<std::string>();
    r.content = j.at("content").get<std::string>();
    const Json& start = j.at("start");
    r.start = {start.at("scene").get<std::string>(), start.at("level").get<std::int32_t>(),
               start.at("truck").get<std::int32_t>(), start.at("seed").get<std::uint32_t>(),
               start.value("random", std::string())};
    // Tries the state on a throwaway source, so that ReplayPlayer can later apply it to the world
    // without checking the result.
    if (RandomSource check; !r.start.random.empty() && !check.setState(r.start.random)) {
      error = "the replay " + file.string() + " has a random state that is not one";
      return std::nullopt;
    }
    r.frameCount = j.at("frameCount").get<std::int64_t>();
    // Frame numbers must rise strictly and stay below frameCount. Starting from -1 admits frame 0;
    // with a frameCount of 100, the list 0, 7, 7 fails at the second 7 and a frame 100 fails as
    // well. The player depends on this: it compares only the next entry with its counter, so an
    // entry whose number has already passed would block all those after it.
    std::int64_t last = -1;
    for (const Json& f : j.at("frames")) {
      r.frames.push_back(frameFrom(f));
      const std::int64_t n = r.frames.back().frame;
      if (n <= last || n >= r.frameCount) {
        error = "the replay " + file.string() + " has frame " + std::to_string(n) + " out of order";
        return std::nullopt;
      }
      last = n;
    }
    const Json& end = j.at("end");
    const Json& truck = end.at("truck");
    r.end = {end.at("outcome").get<std::string>(),
             {truck.at(0).get<float>(), truck.at(1).get<float>(), truck.at(2).get<float>()}};
    return r;
  } catch (const std::exception& e) {
    error = "the replay " + file.string() + " is malformed: " + e.what();
    return std::nullopt;
  }
}

// ---------------------------------------------------------------- matching

std::string engineId() {
  utsname host{};
  const std::string system = ::uname(&host) == 0 ? std::string(host.sysname) + "-" + host.machine : "unknown";
#if defined(__clang__)
  // Clang defines __GNUC__ too, so it has to be tested first or its builds would be labelled as
  // gcc.
  const std::string compiler = "clang-" + std::to_string(__clang_major__) + "." + std::to_string(__clang_minor__);
#elif defined(__GNUC__)
  const std::string compiler = "gcc-" + std::to_string(__GNUC__) + "." + std::to_string(__GNUC_MINOR__);
#else
  const std::string compiler = "unknown";
#endif
  // A double-precision physics build gets its own suffix, since it rounds differently from a
  // single-precision one even when all else is equal. An id looks like "hauler-unknown
  // Linux-x86_64 gcc-13.2 bullet-325".
  return std::string("hauler-") + HAULER_VERSION + " " + system + " " + compiler + " bullet-" +
         std::to_string(btGetVersion()) + (sizeof(btScalar) == sizeof(double) ? "-double" : "");
}

std::string contentHash(const std::filesystem::path& contentDir) {
  // What the simulation reads: the build list, the settings and the scenes
  // (sounds, fonts and texts do not change a run; the level sources are not
  // installed).
  std::vector<std::filesystem::path> files{contentDir / "build.json", contentDir / "settings.json"};
  std::error_code ec;
  // With the error code passed in, a missing scenes folder or a failed step ends the walk without
  // throwing; the hash then covers the files gathered up to there.
  for (auto it = std::filesystem::recursive_directory_iterator(contentDir / "scenes", ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
    if (it->is_regular_file(ec)) files.push_back(it->path());
  // Directory order is unspecified, so the scenes are sorted to give equal content an equal hash
  // on each machine. The first two entries have fixed places and stay out of the sort.
  std::sort(files.begin() + 2, files.end());
  // 64-bit FNV-1a over each file's relative name and bytes.
  std::uint64_t h = 1469598103934665603ULL;
  auto mix = [&h](const char* data, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) {
      // The cast matters where char is signed: a byte of 0x80 or more would otherwise be
      // sign-extended and flip the upper bits of the hash as well.
      h ^= static_cast<unsigned char>(data[i]);
      h *= 1099511628211ULL;
    }
  };
  std::vector<char> bytes;
  for (const auto& f : files) {
    // The name is taken relative to the content folder and with forward slashes, so the hash does
    // not depend on where the game is installed.
    const std::string name = std::filesystem::relative(f, contentDir, ec).generic_string();
    // The extra byte is the string's terminating zero, which separates the name from the file's
    // bytes: name "ab" with content "c" hashes differently from name "a" with content "bc".
    mix(name.data(), name.size() + 1);
    // Read whole at once (a file that cannot be read counts as empty).
    std::ifstream in(f, std::ios::binary | std::ios::ate);
    const std::streamoff size = in ? static_cast<std::streamoff>(in.tellg()) : 0;
    bytes.resize(size > 0 ? static_cast<std::size_t>(size) : 0);
    in.seekg(0);
    // After a short read only the bytes that arrived are kept, so leftovers in the reused buffer
    // never enter the hash.
    if (!in.read(bytes.data(), static_cast<std::streamsize>(bytes.size())))
      bytes.resize(static_cast<std::size_t>(std::max<std::streamsize>(in.gcount(), 0)));
    mix(bytes.data(), bytes.size());
  }
  // Sixteen hex digits and the terminator; the zero padding keeps the text at a fixed length.
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
  return text;
}

// The path is captured by copy because the task can outlive the caller's argument. As the future
// comes from std::async, destroying the last copy of it waits for the task to finish.
std::shared_future<std::string> contentHashLater(const std::filesystem::path& contentDir) {
  return std::async(std::launch::async,
                    [contentDir] {
                      host::lowerThreadPriority();
                      return contentHash(contentDir);
                    })
      .share();
}

std::string replayMismatch(const Replay& replay, const std::string& engine, const std::string& content) {
  if (replay.engine != engine)
    return "the replay was recorded by another build (" + replay.engine + "; this is " + engine +
           "), whose physics may step differently";
  if (replay.content != content)
    return "the replay was recorded with other game content (hash " + replay.content + "; this content is " + content +
           ")";
  return "";
}

// ---------------------------------------------------------------- recording

ReplayRecorder::ReplayRecorder(Runtime& runtime) : runtime_(runtime) {
  // Room for a long level's changes and names up front.
  events_.reserve(1 << 14);
  names_.reserve(64);
  lastAxes_.reserve(16);
  lastHeld_.reserve(32);
  held_.reserve(32);
  // The index is looked up in the same component list that ReplayPlayer::onFrame() indexes, and
  // both sides must keep using it. A button missing from the list is not recorded.
  runtime_.world().setButtonObserver([this](const Component& button, World::ButtonAction action) {
    if (!recording_) return;
    const std::vector<Component*>& all = runtime_.world().componentsOf<ButtonWidget>();
    const auto it = std::find(all.begin(), all.end(), &button);
    if (it == all.end()) return;
    add(Kind::Button, button.object().name());
    // add() leaves action and index at 0, so they are filled in on the event it has just appended.
    events_.back().action = static_cast<std::uint8_t>(action);
    events_.back().index = static_cast<std::int32_t>(it - all.begin());
  });
  // The hook holds only a weak reference to alive_, which expires with this recorder; a hook call
  // after that returns without touching `this`.
  std::weak_ptr<bool> alive = alive_;
  runtime_.addFrameHook([this, alive](Runtime&) {
    if (!alive.expired()) onFrame();
  });
}

ReplayRecorder::~ReplayRecorder() { runtime_.world().setButtonObserver(nullptr); }

// names_ is kept, since its indexes stay valid from run to run. Emptying lastAxes_ and lastHeld_
// makes the next onFrame() see each axis and each key that is down as new, which puts the full
// starting input into frame 0.
void ReplayRecorder::restart() {
  events_.clear();
  lastAxes_.clear();
  lastHeld_.clear();
  frame_ = 0;
  recording_ = true;
}

void ReplayRecorder::adAction(AdAction action) {
  if (!recording_) return;
  add(Kind::Ad, "");
  events_.back().action = static_cast<std::uint8_t>(action);
}

// Names are only ever appended, so an index stored in an event stays valid for the recorder's
// lifetime. The linear search suits the small number of distinct keys, axes and buttons a game
// uses.
std::uint16_t ReplayRecorder::nameIndex(std::string_view name) {
  for (std::size_t i = 0; i < names_.size(); ++i)
    if (names_[i] == name) return static_cast<std::uint16_t>(i);
  names_.emplace_back(name);
  return static_cast<std::uint16_t>(names_.size() - 1);
}

void ReplayRecorder::add(Kind kind, std::string_view name, float value) {
  events_.push_back({frame_, kind, 0, nameIndex(name), 0, value});
}

// Compares the input with what the last call saw and stores the differences only. Buttons and ad
// actions reported since that call already carry the current frame_, because it was advanced at
// the end of that call; they therefore come before this frame's axes and keys in events_.
void ReplayRecorder::onFrame() {
  if (!recording_) return;
  const InputState& input = runtime_.world().input();
  for (const auto& [name, value] : input.axes()) {
    const std::uint16_t n = nameIndex(name);
    const auto last = std::find_if(lastAxes_.begin(), lastAxes_.end(), [n](const auto& a) { return a.first == n; });
    if (last != lastAxes_.end() && last->second == value) continue;
    add(Kind::Axis, name, value);
    if (last == lastAxes_.end())
      lastAxes_.emplace_back(n, value);
    else
      last->second = value;
  }
  for (const std::string& key : input.pressedKeys()) add(Kind::Press, key);
  held_.clear();
  for (const std::string& key : input.heldKeys()) {
    const std::uint16_t n = nameIndex(key);
    held_.push_back(n);
    // Down when the run began, without a press: held from frame 0.
    if (std::find(lastHeld_.begin(), lastHeld_.end(), n) == lastHeld_.end() && !input.pressedKeys().contains(key))
      add(Kind::Hold, key);
  }
  // names_[n] is already in the list, so add() finds it again without growing names_ and the view
  // passed to it stays valid.
  for (const std::uint16_t n : lastHeld_)
    if (std::find(held_.begin(), held_.end(), n) == held_.end()) add(Kind::Release, names_[n]);
  // A key pressed and let go before this frame is pressed, then released.
  for (const std::string& key : input.pressedKeys())
    if (!input.heldKeys().contains(key) &&
        std::find(lastHeld_.begin(), lastHeld_.end(), nameIndex(key)) == lastHeld_.end())
      add(Kind::Release, key);
  // Swapping keeps both buffers' capacity, so the next frame can fill held_ without allocating.
  lastHeld_.swap(held_);
  ++frame_;
}

// Works in one pass because events_ is in frame order: frame_ only rises between restarts. Events
// of frames 0, 0 and 7 give two entries, and the frames between them get none.
std::vector<ReplayFrame> ReplayRecorder::frames() const {
  std::vector<ReplayFrame> out;
  for (const Event& e : events_) {
    if (out.empty() || out.back().frame != e.frame) out.push_back(ReplayFrame{e.frame, {}, {}, {}, {}, {}, {}});
    ReplayFrame& f = out.back();
    const std::string& name = names_[e.name];
    switch (e.kind) {
      case Kind::Button: f.buttons.push_back({e.index, name, static_cast<World::ButtonAction>(e.action)}); break;
      case Kind::Ad: f.ads.push_back(static_cast<AdAction>(e.action)); break;
      case Kind::Axis: f.axes.emplace_back(name, e.value); break;
      case Kind::Press: f.pressed.push_back(name); break;
      case Kind::Release: f.released.push_back(name); break;
      case Kind::Hold: f.held.push_back(name); break;
    }
  }
  return out;
}

// ---------------------------------------------------------------- a played game's runs

RunKeeper::RunKeeper(Runtime& runtime, LevelRunProbe probe, std::string engine, std::shared_future<std::string> content,
                     std::filesystem::path saveFolder)
    : runtime_(runtime),
      probe_(std::move(probe)),
      engine_(std::move(engine)),
      content_(std::move(content)),
      saveFolder_(std::move(saveFolder)) {
  std::weak_ptr<bool> alive = alive_;
  runtime_.addFrameHook([this, alive](Runtime&) {
    if (!alive.expired()) onFrame();
  });
  recorder_ = std::make_unique<ReplayRecorder>(runtime_);
  recorder_->stop();
  // Subtracting one makes the first onFrame() see a load it has not handled. With one load so far
  // and a scene active, seenLoads_ becomes 0, differs from 1, and recording starts; without an
  // active scene the counts match and nothing happens.
  seenLoads_ = runtime_.world().sceneLoads();
  // A level the game starts in is recorded from its scene's load too.
  if (!runtime_.world().activeSceneName().empty()) seenLoads_ -= 1;
  // The services are read, changed and set back as a whole, so that the entries other parts have
  // put there survive.
  WorldServices services = runtime_.world().services();
  services.replays = this;
  runtime_.world().setServices(services);
}

RunKeeper::~RunKeeper() {
  WorldServices services = runtime_.world().services();
  // Cleared only if it still points here, so a keeper registered later is not cut off.
  if (services.replays == this) services.replays = nullptr;
  runtime_.world().setServices(services);
}

// start_ must be set when this is called. get() blocks until the content hash is ready, which can
// hold up the first call; later calls return at once.
Replay RunKeeper::current(ReplayEnd end) const {
  Replay r;
  r.engine = engine_;
  r.content = content_.get();
  r.start = *start_;
  r.frameCount = recorder_->frameCount();
  r.frames = recorder_->frames();
  r.end = std::move(end);
  return r;
}

// Runs before the recorder's own hook in the same step. A stop() here therefore keeps this frame
// out of the finished run, and a restart() makes this very frame the new run's frame 0.
void RunKeeper::onFrame() {
  World& world = runtime_.world();
  if (start_) {
    // Decided by the frame before: the run ends with it.
    if (ReplayEnd end = probe_.state(world); end.outcome != "undecided") {
      // current() reads *start_ and the recorder's events, so it has to run before the reset and
      // before any restart further down.
      last_ = current(std::move(end));
      start_.reset();
      recorder_->stop();
    }
  }
  if (world.sceneLoads() == seenLoads_) return;
  seenLoads_ = world.sceneLoads();
  // A scene load while a run is still undecided replaces start_ without touching last_, so an
  // abandoned run is dropped and the last finished one stays available.
  start_ = probe_.start(world);
  if (!start_) {
    recorder_->stop();
    return;
  }
  // Taken before the frame runs, so playback draws the same random numbers from frame 0 on.
  start_->random = world.random().state();
  recorder_->restart();
}

std::optional<Replay> RunKeeper::latest() const {
  if (start_) return current(probe_.state(runtime_.world()));
  return last_;
}

std::optional<std::string> RunKeeper::saveLast(std::string& error) {
  if (!last_) {
    error = "no level run has ended yet";
    return std::nullopt;
  }
  if (saveFolder_.empty()) {
    error = "this game keeps no save folder";
    return std::nullopt;
  }
  const std::filesystem::path folder = saveFolder_ / kFolder;
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) {
    error = "cannot make the folder " + folder.string() + ": " + ec.message();
    return std::nullopt;
  }
  // The name is made of the scene's letters and digits and numbers only,
  // so it stays in the folder whatever the scene is called.
  std::string stem;
  for (const char c : last_->start.scene)
    if (std::isalnum(static_cast<unsigned char>(c))) stem += c;
  stem += "-" + std::to_string(last_->start.level);
  // Takes the first free number, so earlier replays are not overwritten: scene "City 3" at level 3
  // gives "City3-3-1.json", then "City3-3-2.json". A name whose existence cannot be determined
  // counts as taken.
  for (int n = 1; n < 10000; ++n) {
    const std::string name = stem + "-" + std::to_string(n) + ".json";
    if (std::filesystem::exists(folder / name, ec) || ec) continue;
    if (!last_->write(folder / name, error)) return std::nullopt;
    return name;
  }
  error = "the folder " + folder.string() + " holds too many replays of this level";
  return std::nullopt;
}

// ---------------------------------------------------------------- playback

ReplayPlayer::ReplayPlayer(Runtime& runtime, const Replay& replay) : runtime_(runtime), replay_(replay) {
  // The recording was checked on reading: its state is one.
  if (!replay_.start.random.empty()) runtime_.world().random().setState(replay_.start.random);
  std::weak_ptr<bool> alive = alive_;
  runtime_.addFrameHook([this, alive](Runtime&) {
    if (!alive.expired()) onFrame();
  });
}

ReplayPlayer::~ReplayPlayer() = default;

void ReplayPlayer::onFrame() {
  // Counts even when there is nothing to apply or an error is set, so finished() still becomes
  // true after frameCount steps.
  const std::int64_t frame = frame_++;
  if (next_ >= replay_.frames.size() || replay_.frames[next_].frame != frame || !error_.empty()) return;
  const ReplayFrame& f = replay_.frames[next_++];
  World& world = runtime_.world();
  for (const ReplayButton& b : f.buttons) {
    // Fetched again for each button, since the one before may have changed the scene's buttons.
    // The name is compared as well as the index, so a shifted list is reported and the wrong
    // button is not pressed.
    const std::vector<Component*>& all = world.componentsOf<ButtonWidget>();
    auto* button = b.index >= 0 && static_cast<std::size_t>(b.index) < all.size()
                       ? static_cast<ButtonWidget*>(all[static_cast<std::size_t>(b.index)])
                       : nullptr;
    if (!button || button->object().name() != b.name) {
      error_ = "frame " + std::to_string(frame) + ": the recorded button '" + b.name + "' is not in the scene";
      // Skips the rest of this frame's input, and error_ being set keeps later frames from being
      // applied.
      return;
    }
    if (b.action == World::ButtonAction::Click)
      button->click();
    else if (b.action == World::ButtonAction::Press)
      button->press();
    else
      button->release();
  }
  for (const AdAction a : f.ads) performAdAction(runtime_.primaryAds(), runtime_.secondaryAds(), a);
  InputState& input = world.input();
  // Held keys go in before presses, and presses before releases, so a key tapped within one frame
  // ends up released.
  for (const auto& [name, value] : f.axes) input.setAxis(name, value);
  for (const std::string& key : f.held) input.hold(key);
  for (const std::string& key : f.pressed) input.press(key);
  for (const std::string& key : f.released) input.release(key);
}

}  // namespace hauler
