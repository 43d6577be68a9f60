#include "engine/replay.h"

#include <LinearMath/btScalar.h>
#include <sys/utsname.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

#include "engine/runtime.h"
#include "platform/ui.h"

#ifndef HAULER_VERSION
#define HAULER_VERSION "unknown"
#endif

namespace hauler {

namespace {

using Json = nlohmann::json;

constexpr const char* kFormat = "hauler-replay";
constexpr int kFormatVersion = 1;

constexpr std::array<std::pair<World::ButtonAction, const char*>, 3> kActions{
    {{World::ButtonAction::Click, "click"},
     {World::ButtonAction::Press, "press"},
     {World::ButtonAction::Release, "release"}}};

const char* actionName(World::ButtonAction a) {
  for (const auto& [action, name] : kActions)
    if (action == a) return name;
  return "click";
}

bool actionNamed(const std::string& text, World::ButtonAction& out) {
  for (const auto& [action, name] : kActions)
    if (text == name) {
      out = action;
      return true;
    }
  return false;
}

Json frameJson(const ReplayFrame& f) {
  Json j{{"f", f.frame}};
  if (!f.buttons.empty()) {
    Json buttons = Json::array();
    for (const ReplayButton& b : f.buttons) buttons.push_back({b.index, b.name, actionName(b.action)});
    j["buttons"] = std::move(buttons);
  }
  if (!f.axes.empty()) {
    Json axes = Json::object();
    for (const auto& [name, value] : f.axes) axes[name] = value;
    j["axes"] = std::move(axes);
  }
  if (!f.pressed.empty()) j["pressed"] = f.pressed;
  if (!f.released.empty()) j["released"] = f.released;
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
  if (j.contains("axes"))
    for (const auto& [name, value] : j.at("axes").items()) f.axes.emplace_back(name, value.get<float>());
  if (j.contains("pressed")) f.pressed = j.at("pressed").get<std::vector<std::string>>();
  if (j.contains("released")) f.released = j.at("released").get<std::vector<std::string>>();
  return f;
}

}  // namespace

// ---------------------------------------------------------------- the file

bool Replay::write(const std::filesystem::path& file, std::string& error) const {
  Json frameList = Json::array();
  for (const ReplayFrame& f : frames) frameList.push_back(frameJson(f));
  const Json j{
      {"format", kFormat},
      {"version", kFormatVersion},
      {"engine", engine},
      {"content", content},
      {"start", {{"scene", start.scene}, {"level", start.level}, {"truck", start.truck}, {"seed", start.seed}}},
      {"frameCount", frameCount},
      {"frames", std::move(frameList)},
      {"end", {{"outcome", end.outcome}, {"truck", {end.truck.x, end.truck.y, end.truck.z}}}}};
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << j.dump() << "\n";
  if (!out.flush()) {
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
    if (!j.is_object() || j.value("format", "") != kFormat) {
      error = file.string() + " is not a hauler replay";
      return std::nullopt;
    }
    if (j.at("version").get<int>() != kFormatVersion) {
      error = "the replay " + file.string() + " has format version " + std::to_string(j.at("version").get<int>()) +
              "; this build reads version " + std::to_string(kFormatVersion);
      return std::nullopt;
    }
    Replay r;
    r.engine = j.at("engine").get<std::string>();
    r.content = j.at("content").get<std::string>();
    const Json& start = j.at("start");
    r.start = {start.at("scene").get<std::string>(), start.at("level").get<std::int32_t>(),
               start.at("truck").get<std::int32_t>(), start.at("seed").get<std::uint32_t>()};
    r.frameCount = j.at("frameCount").get<std::int64_t>();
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
  const std::string compiler = "clang-" + std::to_string(__clang_major__) + "." + std::to_string(__clang_minor__);
#elif defined(__GNUC__)
  const std::string compiler = "gcc-" + std::to_string(__GNUC__) + "." + std::to_string(__GNUC_MINOR__);
#else
  const std::string compiler = "unknown";
#endif
  return std::string("hauler-") + HAULER_VERSION + " " + system + " " + compiler + " bullet-" +
         std::to_string(btGetVersion()) + (sizeof(btScalar) == sizeof(double) ? "-double" : "");
}

std::string contentHash(const std::filesystem::path& contentDir) {
  // What the simulation reads: the build list, the settings and the scenes
  // (sounds, fonts and texts do not change a run; the level sources are not
  // installed).
  std::vector<std::filesystem::path> files{contentDir / "build.json", contentDir / "settings.json"};
  std::error_code ec;
  for (auto it = std::filesystem::recursive_directory_iterator(contentDir / "scenes", ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
    if (it->is_regular_file(ec)) files.push_back(it->path());
  std::sort(files.begin() + 2, files.end());
  // 64-bit FNV-1a over each file's relative name and bytes.
  std::uint64_t h = 1469598103934665603ULL;
  auto mix = [&h](const char* data, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) {
      h ^= static_cast<unsigned char>(data[i]);
      h *= 1099511628211ULL;
    }
  };
  std::vector<char> bytes;
  for (const auto& f : files) {
    const std::string name = std::filesystem::relative(f, contentDir, ec).generic_string();
    mix(name.data(), name.size() + 1);
    std::ifstream in(f, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    mix(bytes.data(), bytes.size());
  }
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
  return text;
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
  runtime_.world().setButtonObserver([this](const Component& button, World::ButtonAction action) {
    const std::vector<Component*>& all = runtime_.world().componentsOf<ButtonWidget>();
    const auto it = std::find(all.begin(), all.end(), &button);
    if (it == all.end()) return;
    pendingButtons_.push_back({static_cast<std::int32_t>(it - all.begin()), button.object().name(), action});
  });
  std::weak_ptr<bool> alive = alive_;
  runtime_.addFrameHook([this, alive](Runtime&) {
    if (!alive.expired()) onFrame();
  });
}

ReplayRecorder::~ReplayRecorder() { runtime_.world().setButtonObserver(nullptr); }

void ReplayRecorder::onFrame() {
  const InputState& input = runtime_.world().input();
  ReplayFrame f;
  f.frame = frame_++;
  f.buttons = std::move(pendingButtons_);
  pendingButtons_.clear();
  for (const auto& [name, value] : input.axes()) {
    const auto last = lastAxes_.find(name);
    if (last == lastAxes_.end() || last->second != value) f.axes.emplace_back(name, value);
  }
  f.pressed.assign(input.pressedKeys().begin(), input.pressedKeys().end());
  for (const std::string& key : lastHeld_)
    if (!input.heldKeys().contains(key)) f.released.push_back(key);
  // A key pressed and let go before this frame is pressed, then released.
  for (const std::string& key : input.pressedKeys())
    if (!input.heldKeys().contains(key) && !lastHeld_.contains(key)) f.released.push_back(key);
  lastAxes_ = input.axes();
  lastHeld_ = input.heldKeys();
  if (!f.buttons.empty() || !f.axes.empty() || !f.pressed.empty() || !f.released.empty())
    frames_.push_back(std::move(f));
}

// ---------------------------------------------------------------- playback

ReplayPlayer::ReplayPlayer(Runtime& runtime, const Replay& replay) : runtime_(runtime), replay_(replay) {
  std::weak_ptr<bool> alive = alive_;
  runtime_.addFrameHook([this, alive](Runtime&) {
    if (!alive.expired()) onFrame();
  });
}

ReplayPlayer::~ReplayPlayer() = default;

void ReplayPlayer::onFrame() {
  const std::int64_t frame = frame_++;
  if (next_ >= replay_.frames.size() || replay_.frames[next_].frame != frame || !error_.empty()) return;
  const ReplayFrame& f = replay_.frames[next_++];
  World& world = runtime_.world();
  for (const ReplayButton& b : f.buttons) {
    const std::vector<Component*>& all = world.componentsOf<ButtonWidget>();
    auto* button = b.index >= 0 && static_cast<std::size_t>(b.index) < all.size()
                       ? static_cast<ButtonWidget*>(all[static_cast<std::size_t>(b.index)])
                       : nullptr;
    if (!button || button->object().name() != b.name) {
      error_ = "frame " + std::to_string(frame) + ": the recorded button '" + b.name + "' is not in the scene";
      return;
    }
    if (b.action == World::ButtonAction::Click)
      button->click();
    else if (b.action == World::ButtonAction::Press)
      button->press();
    else
      button->release();
  }
  InputState& input = world.input();
  for (const auto& [name, value] : f.axes) input.setAxis(name, value);
  for (const std::string& key : f.pressed) input.press(key);
  for (const std::string& key : f.released) input.release(key);
}

}  // namespace hauler
