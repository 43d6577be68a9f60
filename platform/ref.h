#pragma once
// Weak handles to scene objects and components. A Ref reads as empty once its
// target has been destroyed, so code that keeps one (a class-wide instance
// slot, a field of another component) never touches freed memory.

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <type_traits>
#include <utility>

namespace hauler {

// Embedded in every object and component; ends when the owner is destroyed.
class Lifetime {
 public:
  Lifetime() : token_(std::make_shared<char>(0)) {}
  Lifetime(const Lifetime&) : Lifetime() {}
  Lifetime& operator=(const Lifetime&) { return *this; }

  [[nodiscard]] std::weak_ptr<const void> watch() const { return token_; }
  void end() { token_.reset(); }
  // Ends this lifetime and starts another: Refs taken so far read empty.
  void renew() { token_ = std::make_shared<char>(0); }
  [[nodiscard]] bool ended() const { return token_ == nullptr; }

 private:
  std::shared_ptr<char> token_;
};

// Objects and components copied from a scene's prototype are told when code
// takes a handle to them or reaches a component through one: a part nothing
// has held or reached since it was copied can stand in for its copy at the
// next load of that scene (see World::instantiate).
class Component;
class SceneObject;
template <class T>
constexpr bool kNotesHandles = std::disjunction_v<std::is_same<T, SceneObject>, std::is_base_of<Component, T>>;

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}  // NOLINT: a null literal reads naturally as an empty ref
  Ref(T* target) {        // NOLINT: implicit, as assigning a pointer to a slot is the common case
    point(target);
    noteHeld();
  }
  Ref(T& target) : Ref(&target) {}  // NOLINT
  template <class U>
  requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& other) : Ref(static_cast<T*>(other.get())) {}  // NOLINT
  Ref(const Ref& other) : target_(other.target_), alive_(other.alive_) { noteHeld(); }
  Ref(Ref&& other) noexcept : target_(std::exchange(other.target_, nullptr)), alive_(std::move(other.alive_)) {
    noteHeld();
  }
  Ref& operator=(const Ref& other) {
    target_ = other.target_;
    alive_ = other.alive_;
    noteHeld();
    return *this;
  }
  Ref& operator=(Ref&& other) noexcept {
    target_ = std::exchange(other.target_, nullptr);
    alive_ = std::move(other.alive_);
    noteHeld();
    return *this;
  }
  ~Ref() = default;

  // The target, or nullptr once it has been destroyed (or was never set).
  [[nodiscard]] T* get() const {
    T* t = alive_.expired() ? nullptr : target_;
    if constexpr (!std::is_same_v<T, SceneObject>) {
      if constexpr (std::is_base_of_v<Component, T>)
        if (t) t->noteUse();
    }
    return t;
  }
  [[nodiscard]] explicit operator bool() const { return !alive_.expired() && target_; }
  [[nodiscard]] bool empty() const { return !static_cast<bool>(*this); }

  // Dereferencing an empty Ref is a programming error; game code checks
  // authored references with ScriptComponent::require first.
  T* operator->() const { return &deref(); }
  T& operator*() const { return deref(); }

  void reset() { *this = Ref(); }
  // The engine's copy of a declared field into the copy the target belongs
  // to: that is the copy's own reference, not a handle code took.
  void setCopied(T* target) {
    target_ = nullptr;
    alive_.reset();
    point(target);
  }

  friend bool operator==(const Ref& a, const Ref& b) { return a.target() == b.target(); }
  friend bool operator==(const Ref& a, const T* b) { return a.target() == b; }

 private:
  // Tells the target that code holds this handle.
  void noteHeld() const {
    if constexpr (kNotesHandles<T>)
      if (!alive_.expired() && target_) target_->noteHandle();
  }
  void point(T* target) {
    if (target && !target->lifetime().ended()) {
      target_ = target;
      alive_ = target->lifetime().watch();
    }
  }
  // The target without telling it: comparing handles uses nothing.
  [[nodiscard]] T* target() const { return alive_.expired() ? nullptr : target_; }
  T& deref() const {
    T* t = get();
    if (!t) {
      std::fputs("hauler: fatal: an empty Ref was dereferenced\n", stderr);
      std::abort();
    }
    return *t;
  }

  T* target_ = nullptr;
  std::weak_ptr<const void> alive_;
};

}  // namespace hauler
