#pragma once
// Small engine services that the game reaches through its World: the input
// state, the seeded random source, the audio system's global pause, the
// application (quit, web pages), game-level text settings and the catalogue
// of the build's scenes.

#include <cstdint>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace hauler {

class World;

// Input of the current frame: named axes in [-1, 1], keys held, keys pressed
// this frame. The desktop front-end and headless scripts both fill it.
class InputState {
 public:
  [[nodiscard]] float axis(std::string_view name) const;
  [[nodiscard]] bool held(std::string_view key) const { return held_.count(std::string(key)) > 0; }
  [[nodiscard]] bool pressed(std::string_view key) const { return pressed_.count(std::string(key)) > 0; }
  // The device's back key (Escape on the desktop).
  [[nodiscard]] bool backPressed() const { return pressed(kBackKey); }

  void setAxis(std::string_view name, float value);
  void press(std::string_view key);  // held from now on, pressed this frame
  // Held from now on without a press this frame: a recorded run that starts
  // with the key already down.
  void hold(std::string_view key) { held_.emplace(key); }
  void release(std::string_view key);
  // Called at the start of every frame: "pressed" lasts one frame.
  void beginFrame() { pressed_.clear(); }

  // The whole state, for a replay recorder.
  [[nodiscard]] const std::map<std::string, float, std::less<>>& axes() const { return axes_; }
  [[nodiscard]] const std::set<std::string, std::less<>>& heldKeys() const { return held_; }
  [[nodiscard]] const std::set<std::string, std::less<>>& pressedKeys() const { return pressed_; }

  void setPointerLocked(bool locked) { pointerLocked_ = locked; }
  void setPointerVisible(bool visible) { pointerVisible_ = visible; }
  [[nodiscard]] bool pointerLocked() const { return pointerLocked_; }
  [[nodiscard]] bool pointerVisible() const { return pointerVisible_; }

  // The options ask for a key to bind: while asked, the front-end gives the
  // next key pressed here by its own name (empty for a key it has no name
  // for) instead of to the game.
  void askForKey(bool asking) {
    keyAsked_ = asking;
    givenKey_.reset();
  }
  [[nodiscard]] bool keyAsked() const { return keyAsked_; }
  void giveKey(std::string name) {
    givenKey_ = std::move(name);
    keyAsked_ = false;
  }
  [[nodiscard]] std::optional<std::string> takeGivenKey() { return std::exchange(givenKey_, std::nullopt); }

  // The device can steer by tilting (it has an accelerometer); the
  // front-end says so.
  void setTiltAvailable(bool available) { tiltAvailable_ = available; }
  [[nodiscard]] bool tiltAvailable() const { return tiltAvailable_; }

  static constexpr std::string_view kBackKey = "Escape";

 private:
  std::map<std::string, float, std::less<>> axes_;
  std::set<std::string, std::less<>> held_, pressed_;
  bool pointerLocked_ = false;
  bool pointerVisible_ = true;
  bool keyAsked_ = false;
  std::optional<std::string> givenKey_;
  bool tiltAvailable_ = false;
};

class RandomSource {
 public:
  explicit RandomSource(std::uint32_t seed = 1) : engine_(seed) {}
  void seed(std::uint32_t s) { engine_.seed(s); }
  // A uniform integer in [minInclusive, maxExclusive); minInclusive when
  // the range is empty.
  int range(int minInclusive, int maxExclusive);
  // A uniform float in [minInclusive, maxInclusive].
  float range(float minInclusive, float maxInclusive);
  // The generator's whole state as text, and back (false, unchanged, for a
  // text that is not one): a recorded run starts where the game's stood.
  [[nodiscard]] std::string state() const;
  bool setState(const std::string& text);

 private:
  std::mt19937 engine_;
};

// Text settings of the game build (web page addresses, ad ids), read from
// the content folder's settings file and overridable per run.
class GameConfig {
 public:
  [[nodiscard]] std::optional<std::string> text(std::string_view key) const;
  [[nodiscard]] std::string text(std::string_view key, std::string_view fallback) const;
  void set(std::string key, std::string value) { values_[std::move(key)] = std::move(value); }

 private:
  std::map<std::string, std::string, std::less<>> values_;
};

// True for an http or https address with a host and no characters outside
// the printable ASCII range, spaces or quotes.
[[nodiscard]] bool isSafeWebAddress(std::string_view url);

class Application {
 public:
  virtual ~Application() = default;
  virtual void quit() = 0;
  // Opens an http or https page in the user's browser; refuses any other
  // address. Never goes through a shell.
  virtual bool openWebPage(std::string_view url) = 0;
};

// Records requests instead of acting on them: headless runs and tests.
class RecordingApplication : public Application {
 public:
  void quit() override { ++quitRequests; }
  bool openWebPage(std::string_view url) override;

  int quitRequests = 0;
  std::vector<std::string> openedPages;
  std::vector<std::string> refusedPages;
};

// The build's scenes: index to name, and how to build each into a World.
class SceneCatalog {
 public:
  virtual ~SceneCatalog() = default;
  [[nodiscard]] virtual int count() const = 0;
  [[nodiscard]] virtual std::string nameAt(int index) const = 0;
  // -1 when the build has no such scene.
  [[nodiscard]] virtual int indexOf(std::string_view name) const = 0;
  // Creates the scene's objects inside the World's current build batch.
  // On failure returns false with a message; the World discards whatever
  // was created.
  virtual bool build(std::string_view name, World& world, std::string& error) = 0;
  // The dormant world a scene is copied from (made at its first load), or
  // null in `out` for a scene built anew at every load. False with a
  // message when it cannot be made.
  virtual bool prototype(std::string_view /*name*/, const World& /*world*/, const World*& out, std::string& /*error*/) {
    out = nullptr;
    return true;
  }
  // Whether the scene's content is at hand. A build that fetches content
  // when it is first needed says no until it has arrived; the World keeps
  // the load request (the current scene runs on) and asks again next frame.
  [[nodiscard]] virtual bool ready(std::string_view /*name*/) { return true; }
};

}  // namespace hauler
