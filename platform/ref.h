#pragma once
// Weak handles to scene objects and components. A Ref reads as empty once its
// target has been destroyed, so code that keeps one (a class-wide instance
// slot, a field of another component) never touches freed memory.

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <type_traits>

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

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}  // NOLINT: a null literal reads naturally as an empty ref
  Ref(T* target) {        // NOLINT: implicit, as assigning a pointer to a slot is the common case
    if (target && !target->lifetime().ended()) {
      target_ = target;
      alive_ = target->lifetime().watch();
    }
  }
  Ref(T& target) : Ref(&target) {}  // NOLINT
  template <class U>
  requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& other) : Ref(static_cast<T*>(other.get())) {}  // NOLINT

  // The target, or nullptr once it has been destroyed (or was never set).
  [[nodiscard]] T* get() const { return alive_.expired() ? nullptr : target_; }
  [[nodiscard]] explicit operator bool() const { return get() != nullptr; }
  [[nodiscard]] bool empty() const { return get() == nullptr; }

  // Dereferencing an empty Ref is a programming error; game code checks
  // authored references with ScriptComponent::require first.
  T* operator->() const { return &deref(); }
  T& operator*() const { return deref(); }

  void reset() { *this = Ref(); }

  friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
  friend bool operator==(const Ref& a, const T* b) { return a.get() == b; }

 private:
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
