#pragma once
// The base of the game's behaviours. Adds what game code needs on top of a
// component: timed sequences, delayed calls by method name, the engine
// services, and checks of authored data that report a diagnostic naming the
// object, the component and the field instead of failing.

#include <string>
#include <string_view>
#include <vector>

#include "platform/world.h"

namespace hauler {

class ScriptComponent : public Component {
 public:
  // ---- Scheduling ----
  void startSequence(TimedSequence sequence) { world().startSequence(*this, std::move(sequence)); }
  // Calls a method registered by name after a delay in scaled seconds.
  void callLater(std::string_view method, float delaySeconds) { world().callLater(*this, method, delaySeconds); }
  void cancelCalls(std::string_view method) { world().cancelCalls(*this, method); }

  // ---- Services ----
  [[nodiscard]] StoredSettings& settings() const { return world().settings(); }
  [[nodiscard]] GameClock& clock() const { return world().clock(); }
  [[nodiscard]] DebugLog& log() const { return world().log(); }
  [[nodiscard]] InputState& input() const { return world().input(); }
  [[nodiscard]] RandomSource& random() const { return world().random(); }

  // ---- Authored data ----
  // The target of an authored reference, or nullptr after a diagnostic.
  template <class T>
  T* require(const Ref<T>& ref, std::string_view field) const {
    if (T* t = ref.get()) return t;
    world().diagnostic(*this, field, "is not set");
    return nullptr;
  }
  // Element `index` of an authored array, or nullptr after a diagnostic
  // when the index is outside the array.
  template <class T>
  const T* element(const std::vector<T>& array, int index, std::string_view field) const {
    if (index >= 0 && static_cast<std::size_t>(index) < array.size()) return &array[static_cast<std::size_t>(index)];
    world().diagnostic(*this, field,
                       "has no element " + std::to_string(index) + " (it holds " + std::to_string(array.size()) + ")");
    return nullptr;
  }
  // The object of element `index` of an array of references, or nullptr
  // after a diagnostic when the index is outside or the element is empty.
  template <class T>
  T* elementRef(const std::vector<Ref<T>>& array, int index, std::string_view field) const {
    const Ref<T>* r = element(array, index, field);
    if (!r) return nullptr;
    if (T* t = r->get()) return t;
    world().diagnostic(*this, field, "element " + std::to_string(index) + " is not set");
    return nullptr;
  }
  // Reports an authored-data fault of this component.
  void diagnostic(std::string_view field, std::string_view message) const { world().diagnostic(*this, field, message); }
};

}  // namespace hauler
