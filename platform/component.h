#pragma once
// The base of everything attached to a scene object: engine components
// (sound players, colliders, widgets) and the game's script components.

#include <cstdint>
#include <string>

#include "platform/component_type.h"
#include "platform/ref.h"

namespace hauler {

class SceneObject;
class World;

class Component {
 public:
  Component() = default;
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;
  virtual ~Component() = default;

  [[nodiscard]] SceneObject& object() const { return *object_; }
  [[nodiscard]] World& world() const;
  [[nodiscard]] const ComponentType& type() const { return *type_; }
  [[nodiscard]] const std::string& typeName() const { return type_->name(); }

  [[nodiscard]] bool enabled() const { return enabled_; }
  void setEnabled(bool enabled);
  // Enabled and on an object active in the scene: receiving engine calls.
  [[nodiscard]] bool live() const { return live_; }
  [[nodiscard]] bool destroyed() const { return lifetime_.ended(); }

  [[nodiscard]] const Lifetime& lifetime() const { return lifetime_; }

  // A handle taken to the component, or the component reached through one:
  // its object may no longer stand in for a fresh copy (see Ref).
  void noteHandle() const { noteUse(); }
  void noteUse() const {
    if (untouched_) leaveUntouched();
  }

  // Engine calls, in the order of the lifecycle. Only the ones a class
  // overrides are dispatched.
  virtual void onCreated() {}
  virtual void onEnabled() {}
  virtual void onDisabled() {}
  virtual void onFirstFrame() {}
  virtual void onFrame() {}
  virtual void onFixedStep() {}
  virtual void onTriggerBegin(SceneObject& /*other*/) {}
  virtual void onTriggerStay(SceneObject& /*other*/) {}
  virtual void onTriggerEnd(SceneObject& /*other*/) {}
  virtual void onCollisionBegin(SceneObject& /*other*/) {}
  virtual void onCollisionEnd(SceneObject& /*other*/) {}
  virtual void onDestroyed() {}

 private:
  friend class World;
  friend class SceneObject;

  void leaveUntouched() const;

  SceneObject* object_ = nullptr;
  const ComponentType* type_ = nullptr;
  Lifetime lifetime_;
  bool enabled_ = true;
  bool live_ = false;
  bool created_ = false;
  bool started_ = false;
  bool startQueued_ = false;
  // Copied from a prototype and not reached by code since (then its object
  // may still be untouched too).
  mutable bool untouched_ = false;
  int frameSlot_ = -1;
  int fixedSlot_ = -1;
  std::uint64_t order_ = 0;  // creation order in its world
};

template <class T>
ComponentType& ComponentRegistry::add(std::string name) {
  static_assert(std::is_base_of_v<Component, T>, "components derive from Component");
  auto type = std::make_unique<ComponentType>(std::move(name), std::type_index(typeid(T)),
                                              [] { return std::unique_ptr<Component>(new T()); });
  // A member function pointer keeps the base class type unless T overrides it.
  type->everyFrame = !std::is_same_v<decltype(&T::onFrame), void (Component::*)()>;
  type->fixedStep = !std::is_same_v<decltype(&T::onFixedStep), void (Component::*)()>;
  type->contacts = !std::is_same_v<decltype(&T::onTriggerBegin), void (Component::*)(SceneObject&)> ||
                   !std::is_same_v<decltype(&T::onTriggerStay), void (Component::*)(SceneObject&)> ||
                   !std::is_same_v<decltype(&T::onTriggerEnd), void (Component::*)(SceneObject&)> ||
                   !std::is_same_v<decltype(&T::onCollisionBegin), void (Component::*)(SceneObject&)> ||
                   !std::is_same_v<decltype(&T::onCollisionEnd), void (Component::*)(SceneObject&)>;
  if constexpr (requires { T::kPhysicsRole; }) type->physics = T::kPhysicsRole;
  if constexpr (requires(TypeBuilder<T> & b) { T::describe(b); }) {
    TypeBuilder<T> builder(*type);
    T::describe(builder);
  }
  return insert(std::move(type));
}

}  // namespace hauler
