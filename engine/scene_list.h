#pragma once
// The build's scene list: build index to scene name, each scene backed by a
// scene file or, in tests and tools, by a function that builds it in code.
// A scene file is read and parsed once: the first load builds it into a
// dormant prototype world, and every load copies the prototype
// (World::instantiate), so a level restarted or changed is not parsed again.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/services.h"

namespace hauler {

class SceneList : public SceneCatalog {
 public:
  using Builder = std::function<void(World&)>;

  // A scene file; its folder is the content folder it may read from.
  void addFile(std::string name, const std::filesystem::path& file);
  void addBuilder(std::string name, Builder builder);
  // A scene file's text held in memory (tests, tools).
  void addText(std::string name, std::string text);
  // Reads a build list file: {"scenes": [{"name": "...", "file": "..."}]},
  // files relative to the list's folder, which is the content folder.
  bool loadBuildList(const std::filesystem::path& file, std::string& error);

  [[nodiscard]] int count() const override { return static_cast<int>(entries_.size()); }
  [[nodiscard]] std::string nameAt(int index) const override;
  [[nodiscard]] int indexOf(std::string_view name) const override;
  bool build(std::string_view name, World& world, std::string& error) override;
  bool prototype(std::string_view name, const World& world, const World*& out, std::string& error) override;
  // Without a gate every scene is ready; a gate answers for the scenes of
  // content that arrives later (the browser fetches it on first entry).
  using Gate = std::function<bool(std::string_view name)>;
  void setGate(Gate gate) { gate_ = std::move(gate); }
  [[nodiscard]] bool ready(std::string_view name) override { return !gate_ || indexOf(name) < 0 || gate_(name); }
  // The scene's file inside its content folder; empty for a scene built in
  // code or held as text.
  [[nodiscard]] std::filesystem::path fileOf(std::string_view name) const;
  // Off: every load reads and parses its file again (tests compare both).
  void setKeepPrototypes(bool keep) { keepPrototypes_ = keep; }

 private:
  struct Entry {
    std::string name;
    std::filesystem::path folder;  // the content folder of `file`
    std::string file;              // relative to `folder`
    Builder builder;
    std::string text;
    std::shared_ptr<World> prototype;  // the file's scene, parsed once
  };
  // The entry of a scene, or null with a message.
  Entry* entry(std::string_view name, std::string& error);
  // The entry's prototype, made at its first use; null with a message when
  // its scene cannot be built.
  const World* prototypeOf(Entry& e, const World& world, std::string& error);
  bool buildFromSource(const Entry& e, World& world, std::string& error) const;

  std::vector<Entry> entries_;
  bool keepPrototypes_ = true;
  Gate gate_;
};

}  // namespace hauler
