#pragma once
// Component classes describe themselves once: their scene fields (read from
// scene files, copied when an object is spawned) and their callable methods
// (delayed calls by name, button wiring). The registry maps class names from
// scene files and C++ types to these descriptions.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/assets.h"
#include "platform/math.h"
#include "platform/ref.h"

namespace hauler {

class Component;
class SceneObject;

// One field's value in a scene file, as the loader presents it. Each read
// returns false after calling fail() with what was wrong.
class FieldSource {
 public:
  virtual ~FieldSource() = default;
  virtual bool readBool(bool& out) = 0;
  virtual bool readNumber(double& out) = 0;
  virtual bool readText(std::string& out) = 0;
  // A reference to an object of the same scene; null is allowed.
  virtual bool readObject(SceneObject*& out) = 0;
  virtual bool readSound(SoundClip& out) = 0;
  virtual bool readSprite(Sprite& out) = 0;
  virtual bool readMaterial(Material& out) = 0;
  // -1 when the value is not an array.
  [[nodiscard]] virtual int arraySize() = 0;
  virtual FieldSource& element(int index) = 0;
  // A member of an object value, or nullptr when absent or not an object.
  virtual FieldSource* member(std::string_view name) = 0;
  virtual void fail(std::string message) = 0;
};

// Maps references inside a spawned template to the matching parts of the copy.
class CopyRemap {
 public:
  virtual ~CopyRemap() = default;
  [[nodiscard]] virtual SceneObject* map(SceneObject* original) const = 0;
  [[nodiscard]] virtual Component* map(Component* original) const = 0;
};

enum class ArgKind { None, Int, Text };

// What a class is to the physics backend, fixed when the class registers
// (a class declares `static constexpr PhysicsRole kPhysicsRole`), so that
// backends tell bodies and colliders apart without a dynamic_cast.
// Vehicle: the drive controller, which gives its body a vehicle model.
// Joint: a PhysicsJoint between two bodies.
enum class PhysicsRole : std::uint8_t { None, Body, Vehicle, Joint, Box, Sphere, Capsule, Heightfield };

struct MethodArg {
  ArgKind kind = ArgKind::None;
  std::int32_t number = 0;
  std::string text;
  bool operator==(const MethodArg&) const = default;
};

struct FieldInfo {
  std::string name;
  std::function<bool(Component&, FieldSource&)> read;
  std::function<void(const Component&, Component&, const CopyRemap&)> copy;
  // Whether two components hold the same value, references compared
  // through the map from the first one's scene to the second's.
  std::function<bool(const Component&, const Component&, const CopyRemap&)> same;
  // Whether the field holds references to objects or components.
  bool references = false;
};

struct MethodInfo {
  std::string name;
  ArgKind arg = ArgKind::None;
  std::function<void(Component&, const MethodArg&)> invoke;
};

class ComponentType {
 public:
  ComponentType(std::string name, std::type_index type, std::function<std::unique_ptr<Component>()> factory)
      : name_(std::move(name)), type_(type), factory_(std::move(factory)) {}

  [[nodiscard]] const std::string& name() const { return name_; }
  [[nodiscard]] std::type_index type() const { return type_; }
  [[nodiscard]] std::unique_ptr<Component> create() const;
  [[nodiscard]] const FieldInfo* field(std::string_view name) const;
  [[nodiscard]] const MethodInfo* method(std::string_view name) const;
  [[nodiscard]] const std::vector<FieldInfo>& fields() const { return fields_; }
  [[nodiscard]] const std::vector<MethodInfo>& methods() const { return methods_; }

  // Which engine calls the class overrides; only those are dispatched.
  bool everyFrame = false, fixedStep = false, contacts = false;
  PhysicsRole physics = PhysicsRole::None;
  // Whether a declared field holds references to objects or components.
  [[nodiscard]] bool hasReferences() const { return hasReferences_; }
  [[nodiscard]] bool isCollider() const { return physics >= PhysicsRole::Box; }

 private:
  template <class T>
  friend class TypeBuilder;

  std::string name_;
  std::type_index type_;
  std::function<std::unique_ptr<Component>()> factory_;
  std::vector<FieldInfo> fields_;
  std::vector<MethodInfo> methods_;
  bool hasReferences_ = false;
};

// ---- Field codecs: how each field type is read and copied. ----

template <class T>
struct FieldCodec;

bool readInt32(FieldSource& src, std::int32_t& out);
bool readFloat(FieldSource& src, float& out);
bool readVec3(FieldSource& src, Vec3& out);
bool readColor(FieldSource& src, Color& out);
// Reads an object reference and takes that object's first component for which
// matches() holds.
bool readComponentRef(FieldSource& src, bool (*matches)(const Component*), Component*& out);

template <class T>
struct PlainCopy {
  static constexpr bool kReferences = false;
  static void copy(const T& from, T& to, const CopyRemap&) { to = from; }
  static bool same(const T& a, const T& b, const CopyRemap&) { return a == b; }
};

template <>
struct FieldCodec<bool> : PlainCopy<bool> {
  static bool read(FieldSource& s, bool& v) { return s.readBool(v); }
};
template <>
struct FieldCodec<std::int32_t> : PlainCopy<std::int32_t> {
  static bool read(FieldSource& s, std::int32_t& v) { return readInt32(s, v); }
};
template <>
struct FieldCodec<float> : PlainCopy<float> {
  static bool read(FieldSource& s, float& v) { return readFloat(s, v); }
};
template <>
struct FieldCodec<std::string> : PlainCopy<std::string> {
  static bool read(FieldSource& s, std::string& v) { return s.readText(v); }
};
template <>
struct FieldCodec<Vec3> : PlainCopy<Vec3> {
  static bool read(FieldSource& s, Vec3& v) { return readVec3(s, v); }
};
template <>
struct FieldCodec<Color> : PlainCopy<Color> {
  static bool read(FieldSource& s, Color& v) { return readColor(s, v); }
};
template <>
struct FieldCodec<SoundClip> : PlainCopy<SoundClip> {
  static bool read(FieldSource& s, SoundClip& v) { return s.readSound(v); }
};
template <>
struct FieldCodec<Sprite> : PlainCopy<Sprite> {
  static bool read(FieldSource& s, Sprite& v) { return s.readSprite(v); }
};
template <>
struct FieldCodec<Material> : PlainCopy<Material> {
  static bool read(FieldSource& s, Material& v) { return s.readMaterial(v); }
};

// Enumerations are written as their integer values.
template <class E>
requires std::is_enum_v<E>
struct FieldCodec<E> : PlainCopy<E> {
  static bool read(FieldSource& s, E& v) {
    std::int32_t n = 0;
    if (!readInt32(s, n)) return false;
    v = static_cast<E>(n);
    return true;
  }
};

template <class T>
struct FieldCodec<std::vector<T>> {
  static constexpr bool kReferences = FieldCodec<T>::kReferences;
  static bool read(FieldSource& s, std::vector<T>& v) {
    const int n = s.arraySize();
    if (n < 0) {
      s.fail("expected an array");
      return false;
    }
    std::vector<T> out(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
      if (!FieldCodec<T>::read(s.element(i), out[static_cast<std::size_t>(i)])) return false;
    v = std::move(out);
    return true;
  }
  static void copy(const std::vector<T>& from, std::vector<T>& to, const CopyRemap& remap) {
    to.resize(from.size());
    for (std::size_t i = 0; i < from.size(); ++i) FieldCodec<T>::copy(from[i], to[i], remap);
  }
  static bool same(const std::vector<T>& a, const std::vector<T>& b, const CopyRemap& remap) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
      if (!FieldCodec<T>::same(a[i], b[i], remap)) return false;
    return true;
  }
};

// A reference copied into the copy it points into is the copy's own; one
// left pointing outside it is held like any handle code takes.
template <>
struct FieldCodec<Ref<SceneObject>> {
  static constexpr bool kReferences = true;
  static bool read(FieldSource& s, Ref<SceneObject>& v);
  static void copy(const Ref<SceneObject>& from, Ref<SceneObject>& to, const CopyRemap& remap);
  static bool same(const Ref<SceneObject>& a, const Ref<SceneObject>& b, const CopyRemap& remap);
};

// A reference to a component: the scene file names an object, and the field
// takes that object's first component of the field's type.
template <class C>
requires std::is_base_of_v<Component, C>
struct FieldCodec<Ref<C>> {
  static constexpr bool kReferences = true;
  static bool read(FieldSource& s, Ref<C>& v) {
    Component* c = nullptr;
    auto matches = [](const Component* x) { return dynamic_cast<const C*>(x) != nullptr; };
    if (!readComponentRef(s, matches, c)) return false;
    v = static_cast<C*>(c);
    return true;
  }
  static void copy(const Ref<C>& from, Ref<C>& to, const CopyRemap& remap) {
    Component* original = from.get();
    auto* mapped = static_cast<C*>(remap.map(original));
    if (mapped != original)
      to.setCopied(mapped);
    else
      to = mapped;
  }
  static bool same(const Ref<C>& a, const Ref<C>& b, const CopyRemap& remap) {
    return remap.map(static_cast<Component*>(a.get())) == static_cast<Component*>(b.get());
  }
};

// ---- Describing a class ----

template <class T>
class TypeBuilder {
 public:
  explicit TypeBuilder(ComponentType& type) : type_(type) {}

  template <class F, class B>
  requires std::is_base_of_v<B, T> TypeBuilder& field(std::string name, F B::*member) {
    type_.fields_.push_back(FieldInfo{
        std::move(name),
        [member](Component& c, FieldSource& s) { return FieldCodec<F>::read(s, static_cast<T&>(c).*member); },
        [member](const Component& from, Component& to, const CopyRemap& remap) {
          FieldCodec<F>::copy(static_cast<const T&>(from).*member, static_cast<T&>(to).*member, remap);
        },
        [member](const Component& a, const Component& b, const CopyRemap& remap) {
          return FieldCodec<F>::same(static_cast<const T&>(a).*member, static_cast<const T&>(b).*member, remap);
        },
        FieldCodec<F>::kReferences});
    type_.hasReferences_ = type_.hasReferences_ || FieldCodec<F>::kReferences;
    return *this;
  }

  template <class B>
  requires std::is_base_of_v<B, T> TypeBuilder& method(std::string name, void (B::*fn)()) {
    return add(std::move(name), ArgKind::None, [fn](Component& c, const MethodArg&) { (static_cast<T&>(c).*fn)(); });
  }
  template <class B>
  requires std::is_base_of_v<B, T> TypeBuilder& method(std::string name, void (B::*fn)(std::int32_t)) {
    return add(std::move(name), ArgKind::Int,
               [fn](Component& c, const MethodArg& a) { (static_cast<T&>(c).*fn)(a.number); });
  }
  template <class B>
  requires std::is_base_of_v<B, T> TypeBuilder& method(std::string name, void (B::*fn)(const std::string&)) {
    return add(std::move(name), ArgKind::Text,
               [fn](Component& c, const MethodArg& a) { (static_cast<T&>(c).*fn)(a.text); });
  }

 private:
  TypeBuilder& add(std::string name, ArgKind kind, std::function<void(Component&, const MethodArg&)> fn) {
    type_.methods_.push_back(MethodInfo{std::move(name), kind, std::move(fn)});
    return *this;
  }

  ComponentType& type_;
};

class ComponentRegistry {
 public:
  // Registers class T under the name scene files use. T may declare
  // `static void describe(TypeBuilder<T>&)` to list its fields and methods.
  template <class T>
  ComponentType& add(std::string name);

  [[nodiscard]] const ComponentType* find(std::string_view name) const;
  [[nodiscard]] const ComponentType* find(std::type_index type) const;
  template <class T>
  [[nodiscard]] const ComponentType* find() const {
    return find(std::type_index(typeid(T)));
  }
  [[nodiscard]] std::vector<std::string> names() const;

 private:
  ComponentType& insert(std::unique_ptr<ComponentType> type);

  std::vector<std::unique_ptr<ComponentType>> types_;
  std::unordered_map<std::string, ComponentType*> byName_;
  std::unordered_map<std::type_index, ComponentType*> byType_;
};

}  // namespace hauler
