// The settings file on a disk that is full or read-only, as root too: a save
// fails with a message naming the file, the game keeps every value in
// memory, what was saved before stays intact, and a save after the disk has
// room again keeps everything.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "engine/sqlite_store.h"
#include "tests/support/settings_file.h"
#include "tests/support/small_disk.h"

namespace hauler {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kDiskBytes = 256 * 1024;
// Enough new keys that a save needs new pages of the file.
constexpr int kNewKeys = 200;

std::string truckKey(int i) { return "Truck_" + std::to_string(i) + "_bought_" + std::string(60, 't'); }

class DiskFaults : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!disk_.whyNot().empty()) GTEST_SKIP() << disk_.whyNot();
  }
  fs::path file() const { return disk_.path() / "hauler" / "settings.db"; }

  void saveProgress() {
    SqliteStore::Opened opened = SqliteStore::open(file());
    ASSERT_EQ(opened.outcome, SqliteStore::OpenOutcome::Created) << opened.message;
    opened.store->set("Cash", 100);
    opened.store->set("Levels_no", 3);
    ASSERT_TRUE(opened.store->save()) << opened.store->lastError();
  }

  void expectProgressIntact() {
    EXPECT_EQ(test::storedValueInFile(file(), "Cash"), 100);
    EXPECT_EQ(test::storedValueInFile(file(), "Levels_no"), 3);
    EXPECT_EQ(test::storedValueInFile(file(), truckKey(0)), std::nullopt);
  }

  static void writeNewProgress(StoredSettings& store) {
    store.set("Cash", 850);
    for (int i = 0; i < kNewKeys; ++i) store.set(truckKey(i), i);
  }

  test::SmallDisk disk_{kDiskBytes};
};

TEST_F(DiskFaults, AFullDiskFailsTheSaveAndTheRetryKeepsEverything) {
  saveProgress();
  SqliteStore::Opened opened = SqliteStore::open(file());
  ASSERT_EQ(opened.outcome, SqliteStore::OpenOutcome::Loaded) << opened.message;
  SqliteStore& store = *opened.store;
  ASSERT_TRUE(disk_.fill());

  writeNewProgress(store);
  EXPECT_FALSE(store.save());
  EXPECT_NE(store.lastError().find(file().string()), std::string::npos) << store.lastError();
  EXPECT_NE(store.lastError().find("full"), std::string::npos) << store.lastError();
  EXPECT_TRUE(store.hasPendingWrites());
  EXPECT_EQ(store.get("Cash"), 850);
  expectProgressIntact();

  disk_.freeSpace();
  ASSERT_TRUE(store.save()) << store.lastError();
  EXPECT_EQ(store.lastError(), "");
  opened.store.reset();
  SqliteStore::Opened again = SqliteStore::open(file());
  ASSERT_EQ(again.outcome, SqliteStore::OpenOutcome::Loaded) << again.message;
  EXPECT_EQ(again.store->get("Cash"), 850);
  EXPECT_EQ(again.store->get(truckKey(kNewKeys - 1)), kNewKeys - 1);
}

TEST_F(DiskFaults, AReadOnlyDiskLoadsTheProgressButCannotSave) {
  saveProgress();
  ASSERT_TRUE(disk_.setReadOnly(true));
  SqliteStore::Opened opened = SqliteStore::open(file());
  SqliteStore& store = *opened.store;
  EXPECT_EQ(store.get("Cash"), 100);

  writeNewProgress(store);
  EXPECT_FALSE(store.save());
  EXPECT_NE(store.lastError().find(file().string()), std::string::npos) << store.lastError();
  EXPECT_EQ(store.get("Cash"), 850);
  opened.store.reset();
  ASSERT_TRUE(disk_.setReadOnly(false));
  expectProgressIntact();
}

// No store can be made at all: the game runs on, saving nothing, and says so.
struct NoRoomCase {
  const char* name;
  bool readOnly;  // otherwise full
};

class NoRoomForANewStore : public DiskFaults, public ::testing::WithParamInterface<NoRoomCase> {};

TEST_P(NoRoomForANewStore, RunsInMemoryAndEverySaveSaysWhy) {
  ASSERT_TRUE(GetParam().readOnly ? disk_.setReadOnly(true) : disk_.fill());
  SqliteStore::Opened opened = SqliteStore::open(file());
  ASSERT_NE(opened.store, nullptr);
  EXPECT_EQ(opened.outcome, SqliteStore::OpenOutcome::NotSaving);
  EXPECT_NE(opened.message.find(file().string()), std::string::npos) << opened.message;
  SqliteStore& store = *opened.store;
  writeNewProgress(store);
  EXPECT_EQ(store.get("Cash"), 850);
  EXPECT_FALSE(store.save());
  EXPECT_NE(store.lastError().find(file().string()), std::string::npos) << store.lastError();
}

INSTANTIATE_TEST_SUITE_P(Disks, NoRoomForANewStore,
                         ::testing::Values(NoRoomCase{"ReadOnly", true}, NoRoomCase{"Full", false}),
                         [](const ::testing::TestParamInfo<NoRoomCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace hauler
