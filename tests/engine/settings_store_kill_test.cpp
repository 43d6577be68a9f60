// The settings file survives the game being killed at any moment: a child
// process saves numbered generations of the player's progress in a loop and
// is killed with SIGKILL at seeded random moments. After every kill the file
// must open and hold one whole generation, the last one the child reported
// as saved or the one it was writing, never a mix and never an older one.

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>
#include <system_error>

#include "engine/sqlite_store.h"

namespace hauler {
namespace {

namespace fs = std::filesystem;

constexpr int kKills = 220;
// Enough keys, with long enough names, that one save spans several pages of
// the file, so a torn write would show as a mix of generations.
constexpr int kKeys = 60;
// The kill comes after this many reported saves at most, plus up to this
// many microseconds into the next one.
constexpr int kMaxSavesBeforeKill = 3;
constexpr int kMaxExtraMicros = 4000;

std::string keyName(int i) { return "Truck_" + std::to_string(i) + "_unlocked_and_upgraded_" + std::string(40, 'x'); }

// Every key of a generation holds a value derived from the generation and the
// key, so that two generations can never be confused.
std::int32_t valueOf(std::int32_t generation, int key) { return generation * 1000 + key; }

void saveGeneration(SqliteStore& store, std::int32_t generation) {
  store.set("Generation", generation);
  for (int i = 0; i < kKeys; ++i) store.set(keyName(i), valueOf(generation, i));
}

// The child: continues from the generation on disk, saves one generation
// after another and reports each one that save() returned true for.
[[noreturn]] void saveForever(const fs::path& file, int reportFd) {
  SqliteStore::Opened opened = SqliteStore::open(file);
  if (opened.outcome != SqliteStore::OpenOutcome::Loaded) ::_exit(3);
  SqliteStore& store = *opened.store;
  for (std::int32_t generation = store.get("Generation") + 1;; ++generation) {
    saveGeneration(store, generation);
    if (!store.save()) ::_exit(4);
    if (::write(reportFd, &generation, sizeof generation) != sizeof generation) ::_exit(5);
  }
}

class Child {
 public:
  explicit Child(const fs::path& file) {
    int fds[2];
    if (::pipe(fds) != 0) throw std::runtime_error("pipe failed");
    pid_ = ::fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) {
      ::close(fds[0]);
      saveForever(file, fds[1]);
    }
    ::close(fds[1]);
    fd_ = fds[0];
  }
  ~Child() {
    if (fd_ >= 0) ::close(fd_);
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  // Waits for the next report; false when the child ended instead.
  bool awaitReport() {
    std::int32_t generation = 0;
    if (::read(fd_, &generation, sizeof generation) != sizeof generation) return false;
    lastReported_ = generation;
    ++reports_;
    return true;
  }
  // Takes in every report already sent, without waiting.
  void drainReports() {
    pollfd p{fd_, POLLIN, 0};
    while (::poll(&p, 1, 0) == 1 && (p.revents & POLLIN) != 0 && awaitReport()) {
    }
  }
  // Kills the child and reaps it; the status it ended with.
  int killAndReap() {
    ::kill(pid_, SIGKILL);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    drainReports();
    return status;
  }
  [[nodiscard]] std::int32_t lastReported() const { return lastReported_; }
  [[nodiscard]] int reports() const { return reports_; }

 private:
  pid_t pid_ = -1;
  int fd_ = -1;
  std::int32_t lastReported_ = -1;
  int reports_ = 0;
};

// Lets the child run on for a while, taking in its reports meanwhile. The
// wait is part of choosing where in a save the kill lands.
void letRun(Child& child, int micros) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(micros);
  while (std::chrono::steady_clock::now() < until) child.drainReports();
}

TEST(SettingsStoreKill, EveryKillLeavesTheLastSaveOrTheOneInProgressWhole) {
  std::string pattern = (fs::temp_directory_path() / "hauler-kill-XXXXXX").string();
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  const fs::path dir = pattern;
  const fs::path file = dir / "settings.db";
  {
    SqliteStore::Opened opened = SqliteStore::open(file);
    ASSERT_EQ(opened.outcome, SqliteStore::OpenOutcome::Created) << opened.message;
    saveGeneration(*opened.store, 0);
    ASSERT_TRUE(opened.store->save()) << opened.store->lastError();
  }

  std::mt19937 random(20240611);
  std::uniform_int_distribution<int> savesBeforeKill(0, kMaxSavesBeforeKill);
  std::uniform_int_distribution<int> extraMicros(0, kMaxExtraMicros);
  std::int32_t onDisk = 0;
  int totalSaves = 0, losses = 0, mixes = 0, inProgressKept = 0;
  for (int kill = 0; kill < kKills; ++kill) {
    Child child(file);
    const int saves = savesBeforeKill(random);
    for (int i = 0; i < saves; ++i) ASSERT_TRUE(child.awaitReport()) << "the child stopped saving, kill " << kill;
    letRun(child, extraMicros(random));
    const int status = child.killAndReap();
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the child failed, kill " << kill;
    totalSaves += child.reports();

    // The newest generation known to be saved: reported now, or found
    // before this child started.
    const std::int32_t lastSaved = child.reports() > 0 ? child.lastReported() : onDisk;
    SqliteStore::Opened opened = SqliteStore::open(file);
    ASSERT_EQ(opened.outcome, SqliteStore::OpenOutcome::Loaded) << "kill " << kill << ": " << opened.message;
    const std::int32_t found = opened.store->get("Generation");
    if (found < lastSaved) ++losses;
    EXPECT_TRUE(found == lastSaved || found == lastSaved + 1)
        << "kill " << kill << ": found generation " << found << ", last saved " << lastSaved;
    if (found == lastSaved + 1) ++inProgressKept;
    bool whole = true;
    for (int i = 0; i < kKeys; ++i) whole = whole && opened.store->get(keyName(i)) == valueOf(found, i);
    if (!whole) ++mixes;
    EXPECT_TRUE(whole) << "kill " << kill << ": generation " << found << " is mixed with another";
    onDisk = found;
  }
  std::printf(
      "settings store kill test: %d kills, %d saves reported, %d in-progress saves found whole, "
      "%d losses, %d mixed files\n",
      kKills, totalSaves, inProgressKept, losses, mixes);
  EXPECT_EQ(losses, 0);
  EXPECT_EQ(mixes, 0);
  EXPECT_GT(totalSaves, kKills / 2);

  std::error_code ec;
  fs::remove_all(dir, ec);
}

}  // namespace
}  // namespace hauler
