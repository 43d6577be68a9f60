#include "engine/scene_file.h"

#include <functional>
#include <nlohmann/json.hpp>
#include <unordered_map>
#include <vector>

#include "platform/world.h"

namespace hauler {

using nlohmann::json;

namespace {

constexpr int kMaxDepth = 200;

struct LoadError {
  std::string message;
};

struct Context {
  std::string file;
  World& world;
  std::unordered_map<std::string, SceneObject*> byId;
  std::unordered_map<std::string, SceneObject*> byPath;
  std::unordered_map<std::string, SoundClip> sounds;
  std::unordered_map<std::string, Sprite> sprites;
  std::unordered_map<std::string, Material> materials;
};

class JsonFieldSource : public FieldSource {
 public:
  JsonFieldSource(const json& value, Context& ctx, std::string* error) : value_(value), ctx_(ctx), error_(error) {}

  bool readBool(bool& out) override {
    if (!value_.is_boolean()) return wrong("expected true or false");
    out = value_.get<bool>();
    return true;
  }
  bool readNumber(double& out) override {
    if (!value_.is_number()) return wrong("expected a number");
    out = value_.get<double>();
    return true;
  }
  bool readText(std::string& out) override {
    if (!value_.is_string()) return wrong("expected text");
    out = value_.get<std::string>();
    return true;
  }
  bool readObject(SceneObject*& out) override {
    if (value_.is_null()) {
      out = nullptr;
      return true;
    }
    if (!value_.is_string()) return wrong("expected an object id or path, or null");
    const auto& key = value_.get_ref<const std::string&>();
    if (auto it = ctx_.byId.find(key); it != ctx_.byId.end()) {
      out = it->second;
      return true;
    }
    if (auto it = ctx_.byPath.find(key); it != ctx_.byPath.end()) {
      out = it->second;
      return true;
    }
    return wrong("no object with id or path '" + key + "' in this scene");
  }
  bool readSound(SoundClip& out) override { return readAsset(ctx_.sounds, out, "sound"); }
  bool readSprite(Sprite& out) override { return readAsset(ctx_.sprites, out, "sprite"); }
  bool readMaterial(Material& out) override { return readAsset(ctx_.materials, out, "material"); }

  int arraySize() override { return value_.is_array() ? static_cast<int>(value_.size()) : -1; }
  FieldSource& element(int index) override {
    children_.push_back(std::make_unique<JsonFieldSource>(value_.at(static_cast<std::size_t>(index)), ctx_, error_));
    return *children_.back();
  }
  FieldSource* member(std::string_view name) override {
    if (!value_.is_object()) return nullptr;
    auto it = value_.find(std::string(name));
    if (it == value_.end()) return nullptr;
    children_.push_back(std::make_unique<JsonFieldSource>(*it, ctx_, error_));
    return children_.back().get();
  }
  void fail(std::string message) override {
    if (error_->empty()) *error_ = std::move(message);
  }

 private:
  bool wrong(std::string message) {
    fail(std::move(message));
    return false;
  }
  template <class A>
  bool readAsset(const std::unordered_map<std::string, A>& table, A& out, const char* kind) {
    if (value_.is_null()) {
      out = A{};
      return true;
    }
    if (!value_.is_string()) return wrong(std::string("expected the name of a ") + kind + " asset, or null");
    auto it = table.find(value_.get<std::string>());
    if (it == table.end()) return wrong(std::string("no ") + kind + " asset named '" + value_.get<std::string>() + "'");
    out = it->second;
    return true;
  }

  const json& value_;
  Context& ctx_;
  std::string* error_;
  std::vector<std::unique_ptr<JsonFieldSource>> children_;
};

[[noreturn]] void fail(const std::string& message) { throw LoadError{message}; }

const json* optionalMember(const json& o, const char* name) {
  auto it = o.find(name);
  return it == o.end() ? nullptr : &*it;
}

Vec3 readVec3Member(const json& o, const char* name, Vec3 fallback, const std::string& where) {
  const json* v = optionalMember(o, name);
  if (!v) return fallback;
  if (!v->is_array() || v->size() != 3 || !(*v)[0].is_number() || !(*v)[1].is_number() || !(*v)[2].is_number())
    fail(where + ": '" + name + "' expects an array of 3 numbers");
  return {(*v)[0].get<float>(), (*v)[1].get<float>(), (*v)[2].get<float>()};
}

std::string readTextMember(const json& o, const char* name, const std::string& where) {
  const json* v = optionalMember(o, name);
  if (!v) return {};
  if (!v->is_string()) fail(where + ": '" + name + "' expects text");
  return v->get<std::string>();
}

bool readBoolMember(const json& o, const char* name, bool fallback, const std::string& where) {
  const json* v = optionalMember(o, name);
  if (!v) return fallback;
  if (!v->is_boolean()) fail(where + ": '" + name + "' expects true or false");
  return v->get<bool>();
}

void checkKeys(const json& o, std::initializer_list<const char*> allowed, const std::string& where) {
  for (auto it = o.begin(); it != o.end(); ++it) {
    bool known = false;
    for (const char* a : allowed) known = known || it.key() == a;
    if (!known) fail(where + ": unknown key '" + it.key() + "'");
  }
}

std::string assetFile(const json& def, const std::string& where, bool required) {
  const std::string file = readTextMember(def, "file", where);
  if (file.empty() && required) fail(where + ": 'file' is missing");
  if (!file.empty() && !isContentRelativePath(file))
    fail(where + ": file '" + file + "' must be a relative path inside the content folder");
  return file;
}

Color readColorMember(const json& o, const std::string& where) {
  const json* v = optionalMember(o, "color");
  if (!v) return {};
  if (!v->is_array() || v->size() < 3 || v->size() > 4) fail(where + ": 'color' expects 3 or 4 numbers");
  float c[4] = {1, 1, 1, 1};
  for (std::size_t i = 0; i < v->size(); ++i) {
    if (!(*v)[i].is_number()) fail(where + ": 'color' expects numbers");
    c[i] = (*v)[i].get<float>();
  }
  return {c[0], c[1], c[2], c[3]};
}

void readAssets(const json& doc, Context& ctx) {
  const json* assets = optionalMember(doc, "assets");
  if (!assets) return;
  const std::string where = ctx.file + ": assets";
  if (!assets->is_object()) fail(where + " must be an object");
  checkKeys(*assets, {"sounds", "sprites", "materials"}, where);
  auto each = [&](const char* group,
                  const std::function<void(const std::string&, const json&, const std::string&)>& fn) {
    const json* g = optionalMember(*assets, group);
    if (!g) return;
    if (!g->is_object()) fail(where + "." + group + " must be an object");
    for (auto it = g->begin(); it != g->end(); ++it) {
      const std::string w = where + "." + group + " '" + it.key() + "'";
      if (!it->is_object()) fail(w + " must be an object");
      fn(it.key(), *it, w);
    }
  };
  each("sounds", [&](const std::string& name, const json& def, const std::string& w) {
    checkKeys(def, {"file", "length", "loop"}, w);
    SoundClip clip{name, assetFile(def, w, true), 1.0f, readBoolMember(def, "loop", false, w)};
    if (const json* len = optionalMember(def, "length")) {
      if (!len->is_number() || len->get<double>() < 0 || len->get<double>() > 86400)
        fail(w + ": 'length' expects seconds");
      clip.length = len->get<float>();
    }
    ctx.sounds[name] = clip;
  });
  each("sprites", [&](const std::string& name, const json& def, const std::string& w) {
    checkKeys(def, {"file", "color"}, w);
    ctx.sprites[name] = Sprite{name, assetFile(def, w, false), readColorMember(def, w)};
  });
  each("materials", [&](const std::string& name, const json& def, const std::string& w) {
    checkKeys(def, {"color", "texture", "surface"}, w);
    std::string texture = readTextMember(def, "texture", w);
    if (!texture.empty() && !isContentRelativePath(texture))
      fail(w + ": texture '" + texture + "' must be a relative path inside the content folder");
    Surface surface = Surface::Plain;
    if (const std::string s = readTextMember(def, "surface", w); !s.empty() && !surfaceNamed(s, surface))
      fail(w + ": surface '" + s + "' is none of plain, grass, dirt, asphalt, road, pavement, facade, glow");
    ctx.materials[name] = Material{name, readColorMember(def, w), texture, surface};
  });
}

struct PendingComponent {
  Component* component;
  const json* fields;
  std::string where;
};

void createObject(const json& def, SceneObject* parent, const std::string& parentPath, int depth, Context& ctx,
                  std::vector<PendingComponent>& pending) {
  if (depth > kMaxDepth) fail(ctx.file + ": objects nested deeper than " + std::to_string(kMaxDepth));
  if (!def.is_object()) fail(ctx.file + ": under '" + parentPath + "': an object must be a JSON object");
  const json* nameValue = optionalMember(def, "name");
  if (!nameValue || !nameValue->is_string() || nameValue->get<std::string>().empty())
    fail(ctx.file + ": under '" + (parentPath.empty() ? "the root" : parentPath) + "': an object needs a name");
  const std::string name = nameValue->get<std::string>();
  const std::string path = parentPath.empty() ? name : parentPath + "/" + name;
  const std::string where = ctx.file + ": object '" + path + "'";
  checkKeys(
      def,
      {"name", "id", "tag", "active", "position", "rotation", "scale", "keepAcrossLoads", "components", "children"},
      where);

  SceneObject& o = ctx.world.create(name, parent);
  o.setTag(readTextMember(def, "tag", where));
  o.setLocalPosition(readVec3Member(def, "position", {}, where));
  o.setLocalEuler(readVec3Member(def, "rotation", {}, where));
  o.setLocalScale(readVec3Member(def, "scale", {1, 1, 1}, where));
  o.setActive(readBoolMember(def, "active", true, where));
  if (readBoolMember(def, "keepAcrossLoads", false, where)) o.keepAcrossLoads();

  const std::string id = readTextMember(def, "id", where);
  if (!id.empty() && !ctx.byId.emplace(id, &o).second) fail(where + ": id '" + id + "' is used twice");
  ctx.byPath.emplace(path, &o);  // the first of equal paths wins, as finds by name do

  if (const json* comps = optionalMember(def, "components")) {
    if (!comps->is_array()) fail(where + ": 'components' must be an array");
    for (const json& c : *comps) {
      if (!c.is_object()) fail(where + ": each component must be a JSON object");
      const std::string typeName = readTextMember(c, "type", where);
      const std::string cwhere = where + ", component '" + typeName + "'";
      if (typeName.empty()) fail(where + ": a component needs a 'type'");
      checkKeys(c, {"type", "enabled", "fields"}, cwhere);
      const ComponentType* type = ctx.world.registry().find(typeName);
      if (!type) fail(cwhere + ": no such component class");
      Component& comp = o.addComponent(*type);
      comp.setEnabled(readBoolMember(c, "enabled", true, cwhere));
      const json* fields = optionalMember(c, "fields");
      if (fields && !fields->is_object()) fail(cwhere + ": 'fields' must be an object");
      if (fields) pending.push_back({&comp, fields, cwhere});
    }
  }
  if (const json* children = optionalMember(def, "children")) {
    if (!children->is_array()) fail(where + ": 'children' must be an array");
    for (const json& ch : *children) createObject(ch, &o, path, depth + 1, ctx, pending);
  }
}

void assignFields(const PendingComponent& p, Context& ctx) {
  const ComponentType& type = p.component->type();
  for (auto it = p.fields->begin(); it != p.fields->end(); ++it) {
    const std::string where = p.where + ", field '" + it.key() + "'";
    const FieldInfo* f = type.field(it.key());
    if (!f) fail(where + ": no such field");
    std::string error;
    JsonFieldSource src(*it, ctx, &error);
    if (!f->read(*p.component, src)) fail(where + ": " + (error.empty() ? "bad value" : error));
  }
}

}  // namespace

bool buildSceneFromText(std::string_view text, std::string_view fileLabel, World& world, std::string& error) {
  Context ctx{std::string(fileLabel), world, {}, {}, {}, {}, {}};
  bool ok = false;
  // Nothing may throw through World::build, so the whole load is caught here.
  world.build([&] {
    try {
      json doc;
      if (!parseContentJson(text, ctx.file, doc, error)) return;
      if (!doc.is_object()) fail(ctx.file + ": a scene file must hold a JSON object");
      checkKeys(doc, {"scene", "assets", "objects"}, ctx.file);
      readAssets(doc, ctx);
      const json* objects = optionalMember(doc, "objects");
      if (!objects || !objects->is_array()) fail(ctx.file + ": 'objects' must be an array");
      std::vector<PendingComponent> pending;
      for (const json& o : *objects) createObject(o, nullptr, "", 0, ctx, pending);
      for (const auto& p : pending) assignFields(p, ctx);
      ok = true;
    } catch (const LoadError& e) {
      error = e.message;
    } catch (const json::exception& e) {
      error = ctx.file + ": not valid JSON: " + e.what();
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
  return buildSceneFromText(file.bytes, (folder / std::string(relative)).string(), world, error);
}

}  // namespace hauler
