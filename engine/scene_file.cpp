/*
 * Turns the JSON text of a scene into live objects in a World, or into a message that says where
 * the load failed. Two passes run inside World::build: createObject makes the objects and
 * components depth first and queues the components' fields, then assignFields fills them once the
 * whole tree stands, so a field can refer to an object further down the text. The Context carries
 * ids, root objects and asset tables from the first pass to the second. Ids and queued fields are
 * views into the JsonDocument, so both passes must finish while it lives. Faults found after
 * parsing travel as a LoadError, caught before it can leave the build callback.
 */
#include "engine/scene_file.h"

#include <unordered_map>
#include <vector>

#include "engine/json_document.h"
#include "platform/world.h"

namespace hauler {

namespace {

// Bounds the recursion of createObject, and with it that of pathOf, findByPath and indexPaths,
// which go as deep as the tree. Root objects count as depth 0, so depth 200 still loads and 201 is
// refused.
constexpr int kMaxDepth = 200;

struct LoadError {
  std::string message;
};

// The `is_transparent` mark, together with std::equal_to<>, lets a TextMap be searched with a
// string_view without first building a std::string.
struct TextHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};
template <class T>
using TextMap = std::unordered_map<std::string, T, TextHash, std::equal_to<>>;

// Ids are views into the parsed document. A reference by path is looked up
// among the file's own objects when it is met (few are), not indexed, as
// long as the lookups stay cheap: past `pathBudget` objects looked at (a
// crafted file with many same-named objects), every path is indexed once.
struct Context {
  Context(std::string label, World& w) : file(std::move(label)), world(w) {}

  std::string file;
  World& world;
  // Filled by createObject and complete before the first field is read. The keys are only as good
  // as the parsed document they point into.
  std::unordered_map<std::string_view, SceneObject*> byId;
  std::vector<SceneObject*> roots;  // the file's top objects, in order
  std::size_t objects = 0;
  // Adds up over all the lookups of one load; it is not reset between them.
  std::size_t pathSteps = 0;
  bool pathsIndexed = false;
  std::unordered_map<std::string, SceneObject*> byPath;
  TextMap<SoundClip> sounds;
  TextMap<Sprite> sprites;
  TextMap<Material> materials;

  // Grows with the file: for 1000 objects it is 4 * 1000 + 4096 = 8096 objects looked at.
  [[nodiscard]] std::size_t pathBudget() const { return 4 * objects + 4096; }
};

// The object's path of names from its root ("Canvas/PausePanal").
std::string pathOf(const SceneObject& o) { return o.parent() ? pathOf(*o.parent()) + "/" + o.name() : o.name(); }

// The first object in creation order (depth first) at or below `o` whose
// path from `o` is `path`. A name may hold a '/' itself, so each name is
// matched as a prefix of what is left of the path. Counts the objects it
// looks at in `steps`.
SceneObject* findByPath(SceneObject& o, std::string_view path, std::size_t& steps) {
  // Counted before the name is compared, so objects that don't match use up the budget as well.
  ++steps;
  const std::string& name = o.name();
  // An object named "A/B" matches the start of "A/B/C" and leaves "C" for its children; splitting
  // the path at the first '/' would miss it.
  if (path.size() < name.size() || path.compare(0, name.size(), name) != 0) return nullptr;
  if (path.size() == name.size()) return &o;
  // Without this test an object "Can" would pass for the first part of "Canvas/Menu", where the
  // next character is 'v'.
  if (path[name.size()] != '/') return nullptr;
  const std::string_view rest = path.substr(name.size() + 1);
  // A child whose branch comes to nothing doesn't end the search: a later sibling, perhaps of the
  // same name, may still hold the rest of the path.
  for (int c = 0; c < o.childCount(); ++c)
    if (SceneObject* found = findByPath(*o.child(c), rest, steps)) return found;
  return nullptr;
}

// Every object's path, the first in creation order winning, as finds by
// name do.
void indexPaths(SceneObject& o, const std::string& path, Context& ctx) {
  // `emplace` leaves an existing entry alone, which is what makes the first object win; assigning
  // through [] would let the last one win and give other answers than findByPath.
  ctx.byPath.emplace(path, &o);
  for (int c = 0; c < o.childCount(); ++c) {
    SceneObject& child = *o.child(c);
    indexPaths(child, path + "/" + child.name(), ctx);
  }
}

// Gives null when no object has the path. Lookups come from the second pass, after the last
// createObject, so both the walk and the index cover the whole file.
SceneObject* objectAtPath(std::string_view path, Context& ctx) {
  if (!ctx.pathsIndexed) {
    for (SceneObject* root : ctx.roots)
      if (SceneObject* found = findByPath(*root, path, ctx.pathSteps)) return found;
    // The walk above has tried every root, so within the budget a miss is final. Beyond it the
    // index is built, and this and later lookups are answered from there.
    if (ctx.pathSteps <= ctx.pathBudget()) return nullptr;
    for (SceneObject* root : ctx.roots) indexPaths(*root, root->name(), ctx);
    ctx.pathsIndexed = true;
  }
  auto it = ctx.byPath.find(std::string(path));
  return it == ctx.byPath.end() ? nullptr : it->second;
}

// Where a fault lies, put into words only when there is a fault.
std::string objectPlace(const Context& ctx, const SceneObject& o) { return ctx.file + ": object '" + pathOf(o) + "'"; }
std::string componentPlace(const Context& ctx, const SceneObject& o, std::string_view type) {
  return objectPlace(ctx, o) + ", component '" + std::string(type) + "'";
}

// Wraps one JSON value for a field to read itself from. Sources for elements and members share the
// context and the error text of the one they came from. A read that fails records a message,
// returns false and leaves `out` as it was.
class JsonFieldSource : public FieldSource {
 public:
  JsonFieldSource(JsonValue value, Context& ctx, std::string* error) : value_(value), ctx_(ctx), error_(error) {}

  bool readBool(bool& out) override {
    if (!value_.isBool()) return wrong("expected true or false");
    out = value_.boolean();
    return true;
  }
  bool readNumber(double& out) override {
    if (!value_.isNumber()) return wrong("expected a number");
    out = value_.number();
    return true;
  }
  bool readText(std::string& out) override {
    if (!value_.isString()) return wrong("expected text");
    out = value_.text();
    return true;
  }
  bool readObject(SceneObject*& out) override {
    if (value_.isNull()) {
      out = nullptr;
      return true;
    }
    if (!value_.isString()) return wrong("expected an object id or path, or null");
    const std::string_view key = value_.text();
    // Ids go first: a text that is both one object's id and another's path means the object with
    // the id.
    if (auto it = ctx_.byId.find(key); it != ctx_.byId.end()) {
      out = it->second;
      return true;
    }
    if (SceneObject* found = objectAtPath(key, ctx_)) {
      out = found;
      return true;
    }
    return wrong("no object with id or path '" + std::string(key) + "' in this scene");
  }
  bool readSound(SoundClip& out) override { return readAsset(ctx_.sounds, out, "sound"); }
  bool readSprite(Sprite& out) override { return readAsset(ctx_.sprites, out, "sprite"); }
  bool readMaterial(Material& out) override { return readAsset(ctx_.materials, out, "material"); }

  // -1 keeps "not an array" apart from an empty array, which gives 0.
  int arraySize() override { return value_.isArray() ? static_cast<int>(value_.size()) : -1; }
  FieldSource& element(int index) override {
    // Fields read their elements in order: walk on from the last one.
    const auto i = static_cast<std::size_t>(index);
    // Reading 0, 1, 2 calls `at` for the first element and `next` for the other two. Any other
    // order, such as a repeated or skipped index, goes back to `at`.
    if (cursor_ && i == cursorIndex_ + 1)
      cursor_ = cursor_.next();
    else
      cursor_ = value_.at(i);
    cursorIndex_ = i;
    // Each child source sits behind its own pointer, so references handed out earlier stay good
    // when the vector grows. They last as long as this source.
    children_.push_back(std::make_unique<JsonFieldSource>(cursor_, ctx_, error_));
    return *children_.back();
  }
  FieldSource* member(std::string_view name) override {
    const JsonValue m = value_.member(name);
    // An absent member is no fault here: no message is recorded, and the caller decides what null
    // means.
    if (!m) return nullptr;
    children_.push_back(std::make_unique<JsonFieldSource>(m, ctx_, error_));
    return children_.back().get();
  }
  void fail(std::string message) override {
    // The first message stays, so a precise fault from a nested element isn't covered by a vaguer
    // one that follows it.
    if (error_->empty()) *error_ = std::move(message);
  }

 private:
  bool wrong(std::string message) {
    fail(std::move(message));
    return false;
  }
  // JSON null gives a default-made asset and succeeds, while a name missing from the table is a
  // fault. The tables must be filled before fields are read.
  template <class A>
  bool readAsset(const TextMap<A>& table, A& out, const char* kind) {
    if (value_.isNull()) {
      out = A{};
      return true;
    }
    if (!value_.isString()) return wrong(std::string("expected the name of a ") + kind + " asset, or null");
    auto it = table.find(value_.text());
    if (it == table.end())
      return wrong(std::string("no ") + kind + " asset named '" + std::string(value_.text()) + "'");
    out = it->second;
    return true;
  }

  JsonValue value_;
  Context& ctx_;
  std::string* error_;
  JsonValue cursor_;
  std::size_t cursorIndex_ = 0;
  std::vector<std::unique_ptr<JsonFieldSource>> children_;
};

// Ends the whole load, unlike JsonFieldSource::fail, which only records a message. Inside that
// class the member hides this function.
[[noreturn]] void fail(const std::string& message) { throw LoadError{message}; }

// `where` is called for the place only when there is a fault to report.
template <class Where>
Vec3 readVec3Member(JsonValue o, const char* name, Vec3 fallback, const Where& where) {
  const JsonValue v = o.member(name);
  if (!v) return fallback;
  const JsonValue x = v.at(0), y = v.at(1), z = v.at(2);
  if (!v.isArray() || v.size() != 3 || !x.isNumber() || !y.isNumber() || !z.isNumber())
    fail(where() + ": '" + name + "' expects an array of 3 numbers");
  return {static_cast<float>(x.number()), static_cast<float>(y.number()), static_cast<float>(z.number())};
}

// A missing member and an empty text both come back empty, so callers can't tell them apart. The
// view points into the document.
template <class Where>
std::string_view readTextMember(JsonValue o, const char* name, const Where& where) {
  const JsonValue v = o.member(name);
  if (!v) return {};
  if (!v.isString()) fail(where() + ": '" + name + "' expects text");
  return v.text();
}

template <class Where>
bool readBoolMember(JsonValue o, const char* name, bool fallback, const Where& where) {
  const JsonValue v = o.member(name);
  if (!v) return fallback;
  if (!v.isBool()) fail(where() + ": '" + name + "' expects true or false");
  return v.boolean();
}

// Catches misspelt keys, which the read helpers would otherwise take for absent members and
// quietly replace with defaults. A new key must be added to the caller's list as well as read.
template <class Where>
void checkKeys(JsonValue o, std::initializer_list<std::string_view> allowed, const Where& where) {
  for (JsonValue m = o.first(); m; m = m.next()) {
    bool known = false;
    for (std::string_view a : allowed) known = known || m.text() == a;
    if (!known) fail(where() + ": unknown key '" + std::string(m.text()) + "'");
  }
}

// The scene-level faults name the file alone; asset faults their entry.
auto placeIs(const std::string& text) {
  // The closure holds a reference to `text`, so it must not be kept longer than that string; the
  // callers use it within a single call.
  return [&text] { return text; };
}

std::string assetFile(JsonValue def, const std::string& where, bool required) {
  const std::string file(readTextMember(def, "file", placeIs(where)));
  if (file.empty() && required) fail(where + ": 'file' is missing");
  if (!file.empty() && !isContentRelativePath(file))
    fail(where + ": file '" + file + "' must be a relative path inside the content folder");
  return file;
}

Color readColorMember(JsonValue o, const std::string& where) {
  const JsonValue v = o.member("color");
  if (!v) return {};
  // The size is checked before the loop, which keeps `i` inside the four slots of `c`.
  if (!v.isArray() || v.size() < 3 || v.size() > 4) fail(where + ": 'color' expects 3 or 4 numbers");
  // Alpha starts at 1 for colours of three numbers: [0.2, 0.4, 0.6] becomes 0.2, 0.4, 0.6, 1.
  float c[4] = {1, 1, 1, 1};
  for (std::size_t i = 0; i < v.size(); ++i) {
    const JsonValue e = v.at(i);
    if (!e.isNumber()) fail(where + ": 'color' expects numbers");
    c[i] = static_cast<float>(e.number());
  }
  return {c[0], c[1], c[2], c[3]};
}

template <class Fn>
void eachAsset(JsonValue assets, const char* group, const std::string& where, const Fn& fn) {
  const JsonValue g = assets.member(group);
  if (!g) return;
  if (!g.isObject()) fail(where + "." + group + " must be an object");
  for (JsonValue m = g.first(); m; m = m.next()) {
    const std::string name(m.text());
    // Builds the place used in messages, for example "a.json: assets.sounds 'horn'".
    const std::string w = where + "." + group + " '" + name + "'";
    if (!m.value().isObject()) fail(w + " must be an object");
    fn(name, m.value(), w);
  }
}

void readAssets(JsonValue doc, Context& ctx) {
  const JsonValue assets = doc.member("assets");
  if (!assets) return;
  const std::string where = ctx.file + ": assets";
  if (!assets.isObject()) fail(where + " must be an object");
  checkKeys(assets, {"sounds", "sprites", "materials"}, placeIs(where));
  eachAsset(assets, "sounds", where, [&](const std::string& name, JsonValue def, const std::string& w) {
    checkKeys(def, {"file", "length", "loop"}, placeIs(w));
    // The 1.0f is the length in seconds kept when the entry gives none.
    SoundClip clip{name, assetFile(def, w, true), 1.0f, readBoolMember(def, "loop", false, placeIs(w))};
    if (const JsonValue len = def.member("length")) {
      // Both ends are allowed: 0 and 86400 pass.
      if (!len.isNumber() || len.number() < 0 || len.number() > 86400) fail(w + ": 'length' expects seconds");
      clip.length = static_cast<float>(len.number());
    }
    ctx.sounds[name] = clip;
  });
  eachAsset(assets, "sprites", where, [&](const std::string& name, JsonValue def, const std::string& w) {
    checkKeys(def, {"file", "color"}, placeIs(w));
    ctx.sprites[name] = Sprite{name, assetFile(def, w, false), readColorMember(def, w)};
  });
  eachAsset(assets, "materials", where, [&](const std::string& name, JsonValue def, const std::string& w) {
    checkKeys(def, {"color", "texture", "surface"}, placeIs(w));
    std::string texture(readTextMember(def, "texture", placeIs(w)));
    if (!texture.empty() && !isContentRelativePath(texture))
      fail(w + ": texture '" + texture + "' must be a relative path inside the content folder");
    Surface surface = Surface::Plain;
    // A missing or empty surface skips the lookup and stays Plain. The names in the message are
    // written by hand and must follow what surfaceNamed accepts.
    if (const std::string s(readTextMember(def, "surface", placeIs(w))); !s.empty() && !surfaceNamed(s, surface))
      fail(w + ": surface '" + s + "' is none of plain, grass, dirt, asphalt, road, pavement, facade, glow");
    ctx.materials[name] = Material{name, readColorMember(def, w), texture, surface};
  });
}

// A component waiting for the second pass. `type` is the name as written in the file, kept for
// messages.
struct PendingComponent {
  Component* component;
  JsonValue fields;
  std::string_view type;
};

void createObject(JsonValue def, SceneObject* parent, int depth, Context& ctx, std::vector<PendingComponent>& pending) {
  if (depth > kMaxDepth) fail(ctx.file + ": objects nested deeper than " + std::to_string(kMaxDepth));
  if (!def.isObject())
    fail(ctx.file + ": under '" + (parent ? pathOf(*parent) : std::string()) + "': an object must be a JSON object");
  const JsonValue nameValue = def.member("name");
  if (!nameValue || !nameValue.isString() || nameValue.text().empty())
    fail(ctx.file + ": under '" + (parent ? pathOf(*parent) : std::string("the root")) + "': an object needs a name");
  // Created before its other keys are checked, so that a fault in them can be reported with the
  // object's full path.
  SceneObject& o = ctx.world.create(std::string(nameValue.text()), parent);
  if (!parent) ctx.roots.push_back(&o);
  ++ctx.objects;
  const auto where = [&ctx, &o] { return objectPlace(ctx, o); };
  checkKeys(
      def,
      {"name", "id", "tag", "active", "position", "rotation", "scale", "keepAcrossLoads", "components", "children"},
      where);

  o.setTag(std::string(readTextMember(def, "tag", where)));
  o.setLocalPosition(readVec3Member(def, "position", {}, where));
  o.setLocalEuler(readVec3Member(def, "rotation", {}, where));
  o.setLocalScale(readVec3Member(def, "scale", {1, 1, 1}, where));
  o.setActive(readBoolMember(def, "active", true, where));
  if (readBoolMember(def, "keepAcrossLoads", false, where)) o.keepAcrossLoads();

  const std::string_view id = readTextMember(def, "id", where);
  // `emplace` refuses a key that is already there, which is how a second use of an id shows.
  if (!id.empty() && !ctx.byId.emplace(id, &o).second) fail(where() + ": id '" + std::string(id) + "' is used twice");

  if (const JsonValue comps = def.member("components")) {
    if (!comps.isArray()) fail(where() + ": 'components' must be an array");
    for (JsonValue c = comps.first(); c; c = c.next()) {
      if (!c.isObject()) fail(where() + ": each component must be a JSON object");
      const std::string_view typeName = readTextMember(c, "type", where);
      const auto cwhere = [&ctx, &o, typeName] { return componentPlace(ctx, o, typeName); };
      if (typeName.empty()) fail(where() + ": a component needs a 'type'");
      checkKeys(c, {"type", "enabled", "fields"}, cwhere);
      const ComponentType* type = ctx.world.registry().find(typeName);
      if (!type) fail(cwhere() + ": no such component class");
      Component& comp = o.addComponent(*type);
      comp.setEnabled(readBoolMember(c, "enabled", true, cwhere));
      const JsonValue fields = c.member("fields");
      if (fields && !fields.isObject()) fail(cwhere() + ": 'fields' must be an object");
      // Only queued here, since a field may name an object not created yet. Components without
      // fields need no second pass.
      if (fields) pending.push_back({&comp, fields, typeName});
    }
  }
  if (const JsonValue children = def.member("children")) {
    if (!children.isArray()) fail(where() + ": 'children' must be an array");
    // Children follow the object's own components, so the queue holds a parent's fields ahead of
    // its children's.
    for (JsonValue ch = children.first(); ch; ch = ch.next()) createObject(ch, &o, depth + 1, ctx, pending);
  }
}

void assignFields(const PendingComponent& p, Context& ctx) {
  const ComponentType& type = p.component->type();
  for (JsonValue m = p.fields.first(); m; m = m.next()) {
    const auto where = [&] {
      return componentPlace(ctx, p.component->object(), p.type) + ", field '" + std::string(m.text()) + "'";
    };
    const FieldInfo* f = type.field(m.text());
    if (!f) fail(where() + ": no such field");
    // A fresh text for each field; the source and its children write to it through a pointer.
    std::string error;
    JsonFieldSource src(m.value(), ctx, &error);
    // The return value decides whether the load stops; "bad value" stands in when the field
    // refused without giving a reason.
    if (!f->read(*p.component, src)) fail(where() + ": " + (error.empty() ? "bad value" : error));
  }
}

}  // namespace

bool buildSceneFromText(std::string_view text, std::string_view fileLabel, World& world, std::string& error) {
  // Outlives the JsonDocument made inside the callback, so `byId` must not be searched once the
  // callback has returned.
  Context ctx(std::string(fileLabel), world);
  bool ok = false;
  // Nothing may throw through World::build, so the whole load is caught here.
  world.build([&] {
    try {
      JsonDocument doc;
      // The parser is given `error` directly, so this exit needs no throw; `ok` is still false.
      if (!doc.parse(text, ctx.file, error)) return;
      const JsonValue root = doc.root();
      if (!root.isObject()) fail(ctx.file + ": a scene file must hold a JSON object");
      checkKeys(root, {"scene", "assets", "objects"}, placeIs(ctx.file));
      // Has to come before assignFields, which looks up sounds, sprites and materials by name.
      readAssets(root, ctx);
      const JsonValue objects = root.member("objects");
      if (!objects || !objects.isArray()) fail(ctx.file + ": 'objects' must be an array");
      std::vector<PendingComponent> pending;
      for (JsonValue o = objects.first(); o; o = o.next()) createObject(o, nullptr, 0, ctx, pending);
      for (const auto& p : pending) assignFields(p, ctx);
      // Set last, so each earlier way out reports failure.
      ok = true;
    } catch (const LoadError& e) {
      error = e.message;
    }
  });
  return ok;
}

bool buildSceneFromFile(const std::filesystem::path& folder, std::string_view relative, World& world,
                        std::string& error) {
  ContentFile file = readContentFile(folder, relative, kMaxJsonFileBytes);
  if (!file.ok()) {
    error = std::move(file.error);
    return false;
  }
  // `file` owns the bytes that the document is parsed from and stays alive until the build is
  // over. The joined path serves as the label in messages.
  return buildSceneFromText(file.bytes, (folder / std::string(relative)).string(), world, error);
}

}  // namespace hauler
