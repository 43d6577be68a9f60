// Crafted content folders: each scene file case is loaded in a child process
// that must end (a guard alarm ends a hang) with the loader's answer, within a
// stated peak of resident memory. The figures are printed for each case.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine/content_file.h"
#include "engine/runtime.h"
#include "tests/support/test_runtime.h"

#if defined(__SANITIZE_ADDRESS__)
#define HAULER_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define HAULER_UNDER_ASAN 1
#endif
#endif

namespace hauler {
namespace {

namespace fs = std::filesystem;

// Near the 16 MB limit of a JSON content file, so that each case shows the
// worst a file the limit lets through can cost.
constexpr std::size_t kNearLimit = 15u << 20;
// Peak resident memory of a child loading any case: a few times the file's
// size (the text, the parser's token, the value, the loader's copies) and
// the test program itself.
constexpr long kPeakBoundMb = 256;
// Only a guard against a hang; each case ends in about a second.
constexpr unsigned kGuardSeconds = 60;

struct BoundsCase {
  const char* what;
  // Makes scenes/demo.json (and what it needs) in the content folder.
  std::function<void(const fs::path& content)> make;
  // A fragment of the loader's refusal; empty: the file may load.
  const char* refusal;
};

void writeFile(const fs::path& file, const std::string& head, std::size_t fillBytes, char fill,
               const std::string& tail) {
  std::ofstream out(file, std::ios::binary);
  out << head;
  const std::string chunk(1u << 20, fill);
  for (std::size_t left = fillBytes; left > 0;) {
    const std::size_t n = std::min(left, chunk.size());
    out.write(chunk.data(), static_cast<std::streamsize>(n));
    left -= n;
  }
  out << tail;
}

std::string repeated(const std::string& unit, std::size_t totalBytes) {
  std::string s;
  s.reserve(totalBytes + unit.size());
  while (s.size() < totalBytes) s += unit;
  return s;
}

const fs::path kScene = "scenes/demo.json";

const std::vector<BoundsCase>& boundsCases() {
  static const std::vector<BoundsCase> cases = {
      {"a number array near the size limit",
       [](const fs::path& c) { writeFile(c / kScene, "[", 0, ' ', repeated("0,", kNearLimit) + "0]"); },
       "more than 1000000 values"},
      {"objects near the size limit",
       [](const fs::path& c) { writeFile(c / kScene, "[", 0, ' ', repeated("{\"a\":0},", kNearLimit) + "{}]"); },
       "more than 1000000 values"},
      {"one long string near the size limit",
       [](const fs::path& c) { writeFile(c / kScene, "{\"objects\": [{\"name\": \"", kNearLimit, 'a', "\"}]}"); }, ""},
      {"whitespace near the size limit", [](const fs::path& c) { writeFile(c / kScene, "", kNearLimit, ' ', "{}"); },
       "'objects' must be an array"},
      {"nesting without end", [](const fs::path& c) { writeFile(c / kScene, "", kNearLimit, '[', ""); },
       "nests deeper than 1024"},
      {"a file just over the size limit",
       [](const fs::path& c) { writeFile(c / kScene, "", (16u << 20) + 1, ' ', ""); },
       "larger than the limit of 16 MB"},
      {"a huge file",
       [](const fs::path& c) {
         writeFile(c / kScene, "", 0, ' ', "");
         fs::resize_file(c / kScene, 200u << 20);  // sparse: nothing is written
       },
       "larger than the limit of 16 MB"},
      {"a symlink to /dev/zero", [](const fs::path& c) { fs::create_symlink("/dev/zero", c / kScene); },
       "leads outside the content folder"},
      {"a FIFO", [](const fs::path& c) { ASSERT_EQ(::mkfifo((c / kScene).c_str(), 0600), 0); }, "not a regular file"},
      {"a symlink to a scene outside the folder",
       [](const fs::path& c) {
         writeFile(c.parent_path() / "outside.json", R"({"objects": []})", 0, ' ', "");
         fs::create_symlink(c.parent_path() / "outside.json", c / kScene);
       },
       "leads outside the content folder"},
      {"a folder", [](const fs::path& c) { fs::create_directory(c / kScene); }, "it is a folder"},
  };
  return cases;
}

// Loads the case's scene the way the game does: the build list of the
// content folder, then the scene by name. Exits 0 when the answer is right.
[[noreturn]] void loadInChild(const fs::path& content, const char* refusal) {
  ::alarm(kGuardSeconds);
  Runtime rt(test::gameOptions());
  std::string error;
  bool ok = rt.scenes().loadBuildList(content / "build.json", error) && rt.load("demo", &error);
  const bool right = *refusal == '\0' || (!ok && error.find(refusal) != std::string::npos);
  if (!right) std::fprintf(stderr, "loaded: %d, error: %.300s\n", ok ? 1 : 0, error.c_str());
  std::fflush(stderr);
  ::_exit(right ? 0 : 1);
}

TEST(ContentBounds, CraftedScenesEndQuicklyWithinAMemoryBound) {
  std::string pattern = (fs::temp_directory_path() / "hauler-bounds-XXXXXX").string();
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  const fs::path root = pattern;
  for (const BoundsCase& c : boundsCases()) {
    SCOPED_TRACE(c.what);
    const fs::path content = root / "content";
    fs::create_directories(content / "scenes");
    {
      std::ofstream list(content / "build.json");
      list << R"({"scenes": [{"name": "demo", "file": "scenes/demo.json"}]})";
    }
    c.make(content);
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) loadInChild(content, c.refusal);
    int status = 0;
    rusage usage{};
    ASSERT_EQ(::wait4(pid, &status, 0, &usage), pid);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const long peakMb = usage.ru_maxrss / 1024;
    std::printf("content bounds: %-42s %6.2f s, peak %4ld MB resident\n", c.what, seconds, peakMb);
    EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status) << " (the guard alarm is " << SIGALRM
                                   << ")";
    if (WIFEXITED(status)) {
      EXPECT_EQ(WEXITSTATUS(status), 0);
    }
#ifndef HAULER_UNDER_ASAN  // ASan's shadow memory and quarantine are not the loader's
    EXPECT_LE(peakMb, kPeakBoundMb);
#endif
    fs::remove_all(root);
  }
  fs::remove_all(root);
}

TEST(ContentFiles, ReadOnlyRegularFilesInsideTheFolder) {
  std::string pattern = (fs::temp_directory_path() / "hauler-content-XXXXXX").string();
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  const fs::path root = pattern;
  fs::create_directories(root / "content" / "sounds");
  fs::create_directories(root / "elsewhere");
  writeFile(root / "content" / "sounds" / "horn.wav", "RIFF", 0, ' ', "");
  fs::create_symlink("horn.wav", root / "content" / "sounds" / "alias.wav");
  fs::create_symlink(root / "content", root / "linked-content");
  writeFile(root / "elsewhere" / "secret", "x", 0, ' ', "");
  fs::create_symlink(root / "elsewhere", root / "content" / "out");

  struct Case {
    fs::path folder;
    const char* relative;
    const char* error;  // empty: read, "RIFF" expected
  };
  const std::vector<Case> cases = {
      {root / "content", "sounds/horn.wav", ""},
      {root / "content", "sounds/alias.wav", ""},        // a link that stays inside
      {root / "linked-content", "sounds/horn.wav", ""},  // the folder itself may be a link
      {root / "content", "out/secret", "leads outside the content folder"},
      {root / "content", "../elsewhere/secret", "must be relative and stay inside"},
      {root / "content", "/etc/passwd", "must be relative and stay inside"},
      {root / "content", "sounds/none.wav", "no such file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.relative);
    const ContentFile f = readContentFile(c.folder, c.relative);
    if (*c.error == '\0') {
      EXPECT_TRUE(f.ok()) << f.error;
      EXPECT_EQ(f.bytes, "RIFF");
    } else {
      EXPECT_NE(f.error.find(c.error), std::string::npos) << f.error;
      EXPECT_TRUE(f.bytes.empty());
    }
  }
  EXPECT_TRUE(readContentFile(root / "content", "sounds/none.wav").missing);
  EXPECT_EQ(kMaxContentFileBytes, 64u << 20);  // models and images may be this large
  // A limit smaller than the file refuses it.
  EXPECT_NE(readContentFile(root / "content", "sounds/horn.wav", 3).error.find("larger than the limit"),
            std::string::npos);
  fs::remove_all(root);
}

}  // namespace
}  // namespace hauler
