#pragma once
// What each fuzzer checks for one input, shared by the libFuzzer harnesses
// and by the test that replays the inputs kept in fuzz/regressions/. Each
// target returns an empty string when the game handled the input soundly,
// or says what went wrong; a crash, a hang or undefined behaviour is caught
// by the sanitizers around it.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "app/game_components.h"
#include "app/options.h"
#include "engine/runtime.h"
#include "engine/sqlite_store.h"

namespace hauler::fuzz {

inline std::string_view asText(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// Any bytes as a scene file of the build, loaded into a runtime that knows
// every component of the game: the scene loads, or the load fails with a
// message and leaves nothing behind.
inline std::string sceneFileTarget(const std::uint8_t* data, std::size_t size) {
  RuntimeOptions options;
  options.registerComponents = registerAllComponents;
  Runtime rt(std::move(options));
  rt.log().setKeepLines(false);
  rt.scenes().addText("Fuzzed", std::string(asText(data, size)));
  std::string error;
  if (rt.load("Fuzzed", &error)) return {};
  if (error.empty()) return "a failed load gave no message";
  if (rt.world().objectCount() != 0) return "a failed load left objects behind: " + error;
  return {};
}

// A folder of this process's own, emptied for every input.
class ScratchFolder {
 public:
  ScratchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "hauler-fuzz-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~ScratchFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const std::filesystem::path& empty() {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(path_, ec))
      std::filesystem::remove_all(entry.path(), ec);
    return path_;
  }

 private:
  std::filesystem::path path_;
};

inline void writeFile(const std::filesystem::path& file, std::string_view bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string readFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Any bytes as the settings file; or, after a leading 'J', the first half
// of the rest as the file and the second half as a rollback journal left
// beside it by a kill. The
// store always opens; a file it cannot read is moved aside byte for byte;
// a store that saves keeps what it saved across a reopen.
inline std::string settingsStoreTarget(const std::uint8_t* data, std::size_t size) {
  static ScratchFolder scratch;
  const std::filesystem::path file = scratch.empty() / "settings.db";
  std::string_view bytes = asText(data, size);
  std::string_view journal;
  if (!bytes.empty() && bytes.front() == 'J') {
    bytes.remove_prefix(1);
    journal = bytes.substr(bytes.size() / 2);
    bytes = bytes.substr(0, bytes.size() / 2);
  }
  writeFile(file, bytes);
  if (!journal.empty()) writeFile(file.string() + "-journal", journal);

  SqliteStore::Opened opened = SqliteStore::open(file);
  if (!opened.store) return "open gave no store";
  using Outcome = SqliteStore::OpenOutcome;
  if (opened.outcome == Outcome::MovedAside) {
    if (opened.message.empty()) return "a file moved aside gave no message";
    if (readFile(opened.movedTo) != bytes) return "the file moved aside was changed";
  }
  if (opened.outcome == Outcome::NotSaving && opened.message.empty()) return "a store that cannot save gave no message";
  if (!opened.store->savesToFile()) return {};

  const std::int32_t written = opened.store->get("Cash") ^ 1;
  opened.store->set("Cash", written);
  if (!opened.store->save()) return {};
  opened.store.reset();
  SqliteStore::Opened again = SqliteStore::open(file);
  if (again.outcome != Outcome::Loaded) return "a saved store did not load again: " + again.message;
  if (again.store->get("Cash") != written) return "a saved value was not kept";
  return {};
}

// Any bytes as the command line, arguments split at NUL bytes. Parsing ends
// with options or with a one-line error naming what was wrong.
inline std::string optionsTarget(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> args;
  std::string_view rest = asText(data, size);
  while (!rest.empty()) {
    const std::size_t end = rest.find('\0');
    args.emplace_back(rest.substr(0, end));
    rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
  }
  const ParseResult r = parseOptions(args);
  if (!r.error.empty()) return {};
  if (r.options.seconds && !(*r.options.seconds >= 0 && *r.options.seconds <= 1e6)) return "seconds out of range";
  return {};
}

}  // namespace hauler::fuzz
