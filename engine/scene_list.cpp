#include "engine/scene_list.h"

#include <nlohmann/json.hpp>

#include "engine/scene_file.h"
#include "platform/world.h"

namespace hauler {

void SceneList::addFile(std::string name, const std::filesystem::path& file) {
  // Splits the path into content folder and file name: "content/level.json" becomes "content" and
  // "level.json".
  entries_.push_back({std::move(name), file.parent_path(), file.filename().string(), {}, {}, {}});
}

void SceneList::addBuilder(std::string name, Builder builder) {
  entries_.push_back({std::move(name), {}, {}, std::move(builder), {}, {}});
}

void SceneList::addText(std::string name, std::string text) {
  entries_.push_back({std::move(name), {}, {}, {}, std::move(text), {}});
}

bool SceneList::loadBuildList(const std::filesystem::path& file, std::string& error) {
  const std::filesystem::path folder = file.parent_path();
  ContentFile read = readContentFile(folder, file.filename().string(), kMaxJsonFileBytes);
  nlohmann::json doc;
  if (!read.ok()) {
    error = std::move(read.error);
    return false;
  }
  if (!parseContentJson(read.bytes, file.string(), doc, error)) return false;
  try {
    const auto& scenes = doc.at("scenes");
    if (!scenes.is_array()) throw std::runtime_error("'scenes' must be an array");
    std::vector<Entry> parsed;
    for (const auto& s : scenes) {
      const auto name = s.at("name").get<std::string>();
      const auto path = s.at("file").get<std::string>();
      if (!isContentRelativePath(path))
        throw std::runtime_error("scene file '" + path + "' must stay inside the content folder");
      parsed.push_back({name, folder, path, {}, {}, {}});
    }
    entries_ = std::move(parsed);
    return true;
  } catch (const std::exception& e) {
    error = file.string() + ": " + e.what();
    return false;
  }
}

std::string SceneList::nameAt(int index) const {
  if (index < 0 || index >= count()) return {};
  return entries_[static_cast<std::size_t>(index)].name;
}

// The first entry wins when names repeat, so a later duplicate cannot be reached by name.
int SceneList::indexOf(std::string_view name) const {
  for (std::size_t i = 0; i < entries_.size(); ++i)
    if (entries_[i].name == name) return static_cast<int>(i);
  return -1;
}

std::filesystem::path SceneList::fileOf(std::string_view name) const {
  const int i = indexOf(name);
  if (i < 0 || entries_[static_cast<std::size_t>(i)].file.empty()) return {};
  const Entry& e = entries_[static_cast<std::size_t>(i)];
  return e.folder / e.file;
}

SceneList::Entry* SceneList::entry(std::string_view name, std::string& error) {
  const int i = indexOf(name);
  if (i >= 0) return &entries_[static_cast<std::size_t>(i)];
  error = "no scene named '" + std::string(name) + "'";
  return nullptr;
}

bool SceneList::build(std::string_view name, World& world, std::string& error) {
  Entry* e = entry(name, error);
  if (!e) return false;
  if (e->builder) {
    e->builder(world);
    return true;
  }
  if (!keepPrototypes_) return buildFromSource(*e, world, error);
  const World* copyOf = prototypeOf(*e, world, error);
  if (!copyOf) return false;
  world.instantiate(*copyOf);
  return true;
}

bool SceneList::prototype(std::string_view name, const World& world, const World*& out, std::string& error) {
  out = nullptr;
  Entry* e = entry(name, error);
  if (!e) return false;
  if (e->builder || !keepPrototypes_) return true;
  out = prototypeOf(*e, world, error);
  return out != nullptr;
}

// A prototype is made with the registry of the world it serves.
const World* SceneList::prototypeOf(Entry& e, const World& world, std::string& error) {
  if (!e.prototype || &e.prototype->registry() != &world.registry()) {
    auto made = std::make_shared<World>(world.registry());
    bool ok = false;
    made->buildDormant([&] { ok = buildFromSource(e, *made, error); });
    if (!ok) return nullptr;
    e.prototype = std::move(made);
  }
  return e.prototype.get();
}

// An empty file name marks an entry added as text, whose scene name then labels the errors.
bool SceneList::buildFromSource(const Entry& e, World& world, std::string& error) const {
  if (e.file.empty()) return buildSceneFromText(e.text, e.name, world, error);
  return buildSceneFromFile(e.folder, e.file, world, error);
}

}  // namespace hauler
