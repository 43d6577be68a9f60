/*
 * Looks up component classes with their fields and methods, and turns scene file values into typed
 * ones. The number readers build on each other: vectors and colours go through readFloats, which
 * calls readFloat for each element. References are read as objects first, then narrowed to a
 * component where the field needs one.
 */
#include "platform/component_type.h"

#include <cmath>
#include <limits>

#include "platform/component.h"
#include "platform/scene_object.h"

namespace hauler {

std::unique_ptr<Component> ComponentType::create() const { return factory_(); }

// Scans in declaration order, so the first of two equal names wins. The pointer leads into the
// vector and does not survive a later addition to it.
const FieldInfo* ComponentType::field(std::string_view name) const {
  for (const auto& f : fields_)
    if (f.name == name) return &f;
  return nullptr;
}

const MethodInfo* ComponentType::method(std::string_view name) const {
  for (const auto& m : methods_)
    if (m.name == name) return &m;
  return nullptr;
}

ComponentType& ComponentRegistry::insert(std::unique_ptr<ComponentType> type) {
  ComponentType& t = *type;
  // Name and C++ type must both be new, and this is checked before either map changes.
  if (byName_.count(t.name()) || byType_.count(t.type())) {
    std::fprintf(stderr, "hauler: fatal: component class %s registered twice\n", t.name().c_str());
    std::abort();
  }
  // Both maps hold plain pointers to a description owned by types_. It lives on the heap, so its
  // address survives the move below and any growth of the vector.
  byName_[t.name()] = &t;
  byType_.emplace(t.type(), &t);
  types_.push_back(std::move(type));
  return t;
}

const ComponentType* ComponentRegistry::find(std::string_view name) const {
  auto it = byName_.find(std::string(name));
  return it == byName_.end() ? nullptr : it->second;
}

const ComponentType* ComponentRegistry::find(std::type_index type) const {
  auto it = byType_.find(type);
  return it == byType_.end() ? nullptr : it->second;
}

std::vector<std::string> ComponentRegistry::names() const {
  std::vector<std::string> out;
  for (const auto& t : types_) out.push_back(t->name());
  return out;
}

bool readInt32(FieldSource& src, std::int32_t& out) {
  double d = 0;
  if (!src.readNumber(d)) return false;
  // The range is tested as a double, which holds both limits exactly, so the cast below cannot
  // overflow: 3.0 passes, 2.5 and 2147483648 fail.
  if (!std::isfinite(d) || d != std::floor(d) || d < std::numeric_limits<std::int32_t>::min() ||
      d > std::numeric_limits<std::int32_t>::max()) {
    src.fail("expected a 32-bit whole number");
    return false;
  }
  out = static_cast<std::int32_t>(d);
  return true;
}

bool readFloat(FieldSource& src, float& out) {
  double d = 0;
  if (!src.readNumber(d)) return false;
  // A finite double can still be too large for a float, as 1e39 is.
  if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max()) {
    src.fail("expected a finite number");
    return false;
  }
  out = static_cast<float>(d);
  return true;
}

namespace {

bool readFloats(FieldSource& src, float* out, int minCount, int maxCount, const char* what) {
  const int n = src.arraySize();
  // A value that is not an array has size -1 and fails here too.
  if (n < minCount || n > maxCount) {
    src.fail(std::string("expected ") + what);
    return false;
  }
  for (int i = 0; i < n; ++i)
    if (!readFloat(src.element(i), out[i])) return false;
  return true;
}

}  // namespace

bool readVec3(FieldSource& src, Vec3& out) {
  // Elements are gathered locally, so a failure halfway leaves the caller's vector unchanged.
  float v[3] = {0, 0, 0};
  if (!readFloats(src, v, 3, 3, "an array of 3 numbers")) return false;
  out = {v[0], v[1], v[2]};
  return true;
}

bool readColor(FieldSource& src, Color& out) {
  // With three numbers given, alpha keeps its 1.
  float v[4] = {1, 1, 1, 1};
  if (!readFloats(src, v, 3, 4, "an array of 3 or 4 numbers (red, green, blue, alpha)")) return false;
  out = {v[0], v[1], v[2], v[3]};
  return true;
}

bool readComponentRef(FieldSource& src, bool (*matches)(const Component*), Component*& out) {
  SceneObject* o = nullptr;
  if (!src.readObject(o)) return false;
  out = nullptr;
  // A null reference is valid and clears the field.
  if (!o) return true;
  for (const auto& c : o->components())
    if (matches(c.get())) {
      out = c.get();
      return true;
    }
  src.fail("object '" + o->name() + "' has no component of the field's type");
  return false;
}

bool FieldCodec<Ref<SceneObject>>::read(FieldSource& s, Ref<SceneObject>& v) {
  SceneObject* o = nullptr;
  if (!s.readObject(o)) return false;
  v = o;
  return true;
}

void FieldCodec<Ref<SceneObject>>::copy(const Ref<SceneObject>& from, Ref<SceneObject>& to, const CopyRemap& remap) {
  SceneObject* original = from.get();
  SceneObject* mapped = remap.map(original);
  // A changed pointer means the target has its own counterpart in the copy.
  if (mapped != original)
    to.setCopied(mapped);
  else
    to = mapped;
}

// Only the first reference is mapped, so the arguments cannot be swapped: a belongs to the side
// the map translates from.
bool FieldCodec<Ref<SceneObject>>::same(const Ref<SceneObject>& a, const Ref<SceneObject>& b, const CopyRemap& remap) {
  return remap.map(a.get()) == b.get();
}

}  // namespace hauler
