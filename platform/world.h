#pragma once
// The running game: every scene object, the lifecycle and the frame order,
// timed sequences, delayed calls, scene loading and the engine services.
//
// One frame:
//   1. first-frame calls of components that became live since the last frame
//   2. fixed physics steps for the scaled time accumulated: fixed-step calls,
//      the simulation, then contacts (trigger begins, stays, ends, then
//      collision begins, ends)
//   3. every-frame calls
//   4. delayed calls that have come due
//   5. timed sequences whose wait has ended
//   6. delayed and requested destroys, then a requested scene load (the last
//      request of the frame wins)

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/component.h"
#include "platform/debug_log.h"
#include "platform/game_clock.h"
#include "platform/physics.h"
#include "platform/scene_object.h"
#include "platform/services.h"
#include "platform/stored_settings.h"
#include "platform/timed_sequence.h"

namespace hauler {

class AudioSystem;
class RunReplays;
class PrimaryAdNetwork;
class SecondaryAdNetwork;

// What the runtime plugs into a World; the World owns none of it.
struct WorldServices {
  StoredSettings* settings = nullptr;
  PhysicsBackend* physics = nullptr;
  Application* app = nullptr;
  SceneCatalog* scenes = nullptr;
  AudioSystem* audio = nullptr;
  PrimaryAdNetwork* primaryAds = nullptr;
  SecondaryAdNetwork* secondaryAds = nullptr;
  // The front-end's keeper of the last level run's recording; null where
  // runs are not kept.
  RunReplays* replays = nullptr;
};

class World {
 public:
  explicit World(const ComponentRegistry& registry, WorldServices services = {});
  World(const World&) = delete;
  World& operator=(const World&) = delete;
  ~World();

  // ---- Services ----
  [[nodiscard]] const ComponentRegistry& registry() const { return registry_; }
  [[nodiscard]] GameClock& clock() { return clock_; }
  [[nodiscard]] const GameClock& clock() const { return clock_; }
  [[nodiscard]] DebugLog& log() { return log_; }
  [[nodiscard]] InputState& input() { return input_; }
  [[nodiscard]] RandomSource& random() { return random_; }
  [[nodiscard]] GameConfig& config() { return config_; }
  // The services below end the process with a clear message when the
  // runtime did not provide them: a wiring fault, not a game condition.
  [[nodiscard]] StoredSettings& settings() const;
  [[nodiscard]] Application& app() const;
  [[nodiscard]] AudioSystem& audio() const;
  [[nodiscard]] PrimaryAdNetwork& primaryAds() const;
  [[nodiscard]] SecondaryAdNetwork& secondaryAds() const;
  [[nodiscard]] PhysicsBackend* physics() const { return services_.physics; }
  [[nodiscard]] const WorldServices& services() const { return services_; }
  void setServices(const WorldServices& services) { services_ = services; }

  // ---- Objects ----
  SceneObject& create(std::string name, SceneObject* parent = nullptr);
  // Copies an object with its children, components and scene fields;
  // references inside the original point into the copy.
  SceneObject& spawn(const SceneObject& original, Vec3 position, Vec3 euler, SceneObject* parent = nullptr);
  // Destroyed at the end of this frame, or after a delay in scaled seconds.
  void destroy(SceneObject& object);
  void destroy(SceneObject& object, float delaySeconds);

  [[nodiscard]] const std::vector<std::unique_ptr<SceneObject>>& roots() const { return roots_; }
  // The first object active in the scene with this tag or name, by creation
  // order; nullptr when there is none. Indexed: no scan of the scene.
  [[nodiscard]] SceneObject* findWithTag(std::string_view tag) const;
  [[nodiscard]] SceneObject* findNamed(std::string_view name) const;
  // Every object with the tag, active or not, in creation order; the list
  // itself, not a copy, valid until an object is tagged or freed.
  [[nodiscard]] const std::vector<SceneObject*>& allWithTag(std::string_view tag) const;
  // Only those active in the scene, in creation order; valid until an
  // object is tagged, freed, or becomes active or inactive in the scene.
  [[nodiscard]] const std::vector<SceneObject*>& liveWithTag(std::string_view tag) const;
  // The first live component of exactly this type.
  template <class T>
  [[nodiscard]] T* findFirst() const {
    return static_cast<T*>(findFirstOfType(std::type_index(typeid(T))));
  }
  [[nodiscard]] std::size_t objectCount() const { return objectCount_; }
  // Every component of exactly this type, live or not, in creation order
  // (backends use it to reach bodies and colliders without a scene walk).
  [[nodiscard]] const std::vector<Component*>& componentsOfType(std::type_index type) const;
  template <class T>
  [[nodiscard]] const std::vector<Component*>& componentsOf() const {
    return componentsOfType(std::type_index(typeid(T)));
  }

  // Runs fn with the lifecycle held back, then gives every object created
  // inside it its creation, enable and (next frame) first-frame calls in
  // scene order. Scene loads and spawns use it; so do tests building scenes.
  void build(const std::function<void()>& fn);
  // Makes this world a store of prototypes: what fn builds is never given
  // the lifecycle, never live, never seen by physics (the world needs no
  // services). A scene built here once is copied by instantiate().
  void buildDormant(const std::function<void()>& fn);
  // Copies every root of a dormant world into this one (inside the current
  // build, or as a build of its own): names, tags, active flags, transforms,
  // the keep flags of roots, components with their enabled flags and scene
  // fields, references remapped into the copy, numbered in the prototype's
  // creation order. What a scene file would have built, without reading it
  // again. A load of the scene copied last keeps the parts of the old copy
  // that were never in the scene and that nothing touched, held or reached
  // since (typically the levels not played) as this copy's parts, without
  // walking them (see loadCopy).
  void instantiate(const World& prototype);

  // ---- Scheduling ----
  void startSequence(Component& owner, TimedSequence sequence);
  void callLater(Component& target, std::string_view method, float delaySeconds);
  void cancelCalls(Component& target, std::string_view method);
  // Calls a registered method by name; false (with a diagnostic) when the
  // class has none or the argument kind differs.
  bool invoke(Component& target, std::string_view method, const MethodArg& arg = {});
  [[nodiscard]] int runningSequences() const;
  [[nodiscard]] int pendingCalls() const { return static_cast<int>(calls_.size()); }

  // ---- Buttons ----
  // What a button was asked to do; a replay recorder listens in.
  enum class ButtonAction { Click, Press, Release };
  using ButtonObserver = std::function<void(const Component& button, ButtonAction action)>;
  void setButtonObserver(ButtonObserver observer) { buttonObserver_ = std::move(observer); }
  void notifyButton(const Component& button, ButtonAction action) {
    if (buttonObserver_) buttonObserver_(button, action);
  }

  // ---- Scenes ----
  // Carried out at the end of the frame; the last request wins.
  void loadScene(int buildIndex);
  void loadScene(std::string_view name);
  // Loads at once (start-up, tests); false with a message on failure, in
  // which case the current objects are kept.
  bool loadSceneNow(std::string_view name, std::string& error);
  [[nodiscard]] const std::string& activeSceneName() const { return activeScene_; }
  // How many scenes have loaded: tells a reload of the same scene apart.
  [[nodiscard]] std::uint64_t sceneLoads() const { return sceneLoads_; }
  [[nodiscard]] int activeSceneIndex() const;

  // ---- Physics ----
  // Against the scene as it stands, including moves made this frame.
  bool raycast(Vec3 origin, Vec3 direction, float maxDistance, RayHit& hit, bool hitTriggers = false);
  // For the physics backend: the objects active in the scene whose transform
  // was set since the last call, each once, in the order they first moved;
  // `out` is cleared first.
  void takeMoved(std::vector<SceneObject*>& out);

  // ---- The frame ----
  void frame(Ticks realDelta);
  // Delivers contacts as the backend found them (also used by tests).
  void deliverContacts(std::vector<ContactEvent>& events);

  // An authored-data fault: names the object, the component and the field.
  void diagnostic(const Component& where, std::string_view field, std::string_view message);

 private:
  friend class SceneObject;
  friend class Component;

  ButtonObserver buttonObserver_;

  struct Sequence {
    TimedSequence::Handle handle;
    Component* owner;
    SceneObject* object;
    bool running = false;
    bool cancelled = false;
  };
  struct Call {
    Ref<Component> target;
    std::string method;
    Ticks due;
    std::uint64_t order;
  };
  struct TimedDestroy {
    Ref<SceneObject> object;
    Ticks due;
  };

  class CopyMap;
  SceneObject& copyTree(const SceneObject& from, SceneObject* under, CopyMap& map);
  SceneObject& takeOver(std::unique_ptr<SceneObject> part, const SceneObject& from, SceneObject* under, CopyMap& map);
  void copyFields(const CopyMap& map);
  void copyReferencesAgain(const std::vector<Component*>& standing, const CopyMap& map);
  void mergeIndexTails();
  void loadCopy(const World& prototype);
  [[nodiscard]] bool keptBeforeCopy() const;
  void chooseStandIns(SceneObject& o, const World& prototype);
  void holdStandIn(const SceneObject& from, SceneObject& part, std::vector<std::unique_ptr<SceneObject>>& roots);
  bool buildAndReplace(const std::string& name, std::string& error);
  // Retires the first `count` roots that are not kept (not a part kept to
  // stand in for its copy) and takes them out of the roots, in their order.
  std::vector<std::unique_ptr<SceneObject>> detachOldRoots(std::size_t count);
  Component* findFirstOfType(std::type_index type) const;
  void adopt(std::unique_ptr<SceneObject> object, SceneObject* parent, std::uint64_t order);
  void indexObject(SceneObject& o);
  template <class T>
  static void appendIndexed(std::vector<T*>& list, T* entry, std::unordered_map<std::vector<T*>*, std::size_t>& tails);
  void reindexName(SceneObject& o, const std::string& oldName);
  void reindexTag(SceneObject& o, const std::string& oldTag);
  void indexLiveTag(SceneObject& o);
  void registerComponent(Component& c, bool numbered = false);
  void noteMoved(SceneObject& o);
  void reparented(SceneObject& o);

  void setLive(SceneObject& o, bool live);
  void refreshLive(SceneObject& o);
  void makeLive(Component& c);
  void makeNotLive(Component& c);
  void addToLists(Component& c);
  void removeFromLists(Component& c);
  void componentEnabledChanged(Component& c);
  void stopSequences(const SceneObject* object, const Component* owner);
  void resume(std::size_t index);
  void endSequence(Sequence& s);

  void runFirstFrames();
  void runFixedSteps();
  void runFrameCalls();
  void runDelayedCalls();
  void runSequences();
  void runDestroys();
  void runSceneLoad();
  void compactLists();
  void deliverTo(SceneObject& self, SceneObject& other, ContactKind kind);

  void destroyNow(SceneObject& o);
  void retire(SceneObject& o);
  void teardown(SceneObject& o);
  void bury(std::unique_ptr<SceneObject> object);
  void flushGraveyard();
  bool performLoad(const std::string& name, std::string& error);
  void endBuild(std::size_t firstNew);

  const ComponentRegistry& registry_;
  WorldServices services_;
  GameClock clock_;
  DebugLog log_;
  InputState input_;
  RandomSource random_;
  GameConfig config_;

  std::vector<std::unique_ptr<SceneObject>> roots_;
  std::size_t objectCount_ = 0;
  std::uint64_t nextOrder_ = 0;
  std::uint64_t nextComponentOrder_ = 0;
  // Looked up by string_view without making a string.
  struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  std::unordered_map<std::string, std::vector<SceneObject*>, TextHash, std::equal_to<>> byTag_, byName_, byLiveTag_;
  std::unordered_map<std::type_index, std::vector<Component*>> byType_;

  int buildDepth_ = 0;
  bool dormant_ = false;
  std::vector<SceneObject*> built_;          // objects created inside build(), in order
  std::vector<Component*> builtComponents_;  // added to existing objects inside build()

  std::vector<Component*> pendingStart_;
  std::vector<Component*> frameList_, fixedList_;
  bool listsDirty_ = false;

  std::vector<Sequence> sequences_;
  std::vector<Call> calls_;
  std::uint64_t nextCallOrder_ = 0;
  std::vector<TimedDestroy> timedDestroys_;
  std::vector<Ref<SceneObject>> destroyQueue_;
  std::vector<std::unique_ptr<SceneObject>> graveyard_;

  Ticks fixedAccumulator_ = 0;
  int maxFixedStepsPerFrame_ = 8;
  std::vector<ContactEvent> contacts_;
  std::vector<SceneObject*> moved_;  // null where a moved object was freed

  // The prototype the scene was last copied from (its lifetime watched, as
  // the scene list may replace it) and where that copy's numbers start; the
  // copy's components that hold references; during a load of it again the
  // old parts that stand in for their copies, by prototype object.
  Lifetime alive_;
  const World* lastPrototype_ = nullptr;
  std::weak_ptr<const void> lastPrototypeAlive_;
  std::uint64_t copyBase_ = 0, copyComponentBase_ = 0;
  std::vector<Component*> referrers_;
  bool referrersStale_ = false;  // one was torn down: purged with the graveyard
  std::vector<std::pair<const SceneObject*, SceneObject*>> chosen_;
  std::unordered_map<const SceneObject*, std::unique_ptr<SceneObject>> standIns_;
  std::vector<Component*> standInReferrers_;
  std::unordered_map<std::vector<SceneObject*>*, std::size_t> objectTails_;
  std::unordered_map<std::vector<Component*>*, std::size_t> componentTails_;

  std::string activeScene_;
  std::uint64_t sceneLoads_ = 0;
  std::string pendingLoad_;
  bool loadRequested_ = false;
};

template <class T>
T& SceneObject::add() {
  return add<T>([](T&) {});
}

template <class T, class Init>
T& SceneObject::add(Init&& init) {
  const ComponentType* type = world_->registry().template find<T>();
  if (!type) {
    std::fprintf(stderr, "hauler: fatal: component class %s is not registered\n", typeid(T).name());
    std::abort();
  }
  return static_cast<T&>(attach(type->create(), *type, [&init](Component& c) { init(static_cast<T&>(c)); }));
}

template <class T>
T* SceneObject::getInChildren() const {
  if (auto* t = get<T>()) return t;
  for (const auto& c : children_)
    if (auto* t = c->getInChildren<T>()) return t;
  return nullptr;
}

inline World& Component::world() const { return object_->world(); }

}  // namespace hauler
