// Two copies of the game on one settings file: each save merges with what
// the other committed, by what the key means; a copy sees the other's saves
// when it polls; a held file is opened later and nothing written meanwhile is
// lost; counters saturate instead of wrapping.

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/memory_store.h"
#include "engine/sqlite_store.h"
#include "services/save_keys.h"
#include "tests/support/settings_file.h"

namespace hauler {
namespace {

namespace fs = std::filesystem;

constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();

class MergeTest : public ::testing::Test {
 protected:
  MergeTest() {
    std::string pattern = (fs::temp_directory_path() / "hauler-merge-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    dir_ = pattern;
    file_ = dir_ / "settings.db";
  }
  ~MergeTest() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  std::unique_ptr<SqliteStore> open() {
    SqliteStore::Opened opened = SqliteStore::open(file_, saveMergeRule);
    EXPECT_TRUE(opened.store->savesToFile()) << opened.message;
    return std::move(opened.store);
  }
  void seed(const std::map<std::string, std::int32_t>& values) {
    auto store = open();
    for (const auto& [key, value] : values) store->set(key, value);
    ASSERT_TRUE(store->save()) << store->lastError();
  }
  [[nodiscard]] std::optional<std::int64_t> inFile(const std::string& key) const {
    return test::storedValueInFile(file_, key);
  }

  fs::path dir_;
  fs::path file_;
};

// Both copies open the file, then each writes and saves in turn: without
// merging, the second save would replace the first.
struct MergeCase {
  const char* what;
  const char* key;
  std::optional<std::int32_t> seeded;
  std::int32_t first;   // what the first copy writes
  std::int32_t second;  // what the second copy writes
  std::int64_t expected;
};

TEST_F(MergeTest, EachKeyMergesByWhatItMeans) {
  const std::vector<MergeCase> cases = {
      {"cash: both copies' changes count", "Cash", 100, 850, 50, 800},
      {"cash: a key neither had read", "Cash", std::nullopt, 750, 1500, 2250},
      {"cash: the first-run 0 adds nothing", "Cash", std::nullopt, 22500, 0, 22500},
      {"cash: held within 32 bits", "Cash", kMax - 100, kMax, kMax, kMax},
      {"cash: spending below the floor", "Cash", kMin + 100, kMin, kMin, kMin},
      {"band progress keeps the highest", "Levels_no1", 3, 7, 5, 7},
      {"parking progress keeps the highest", "Park_Levels_no", std::nullopt, 19, 4, 19},
      {"a bought truck stays bought", "4IsUnLock", 0, 1, 0, 1},
      {"a bought tanker stays bought", "7IsUnLocks", std::nullopt, 1, 0, 1},
      {"stars keep the most", "Stars_City_12", 2, 3, 1, 3},
      {"a best time keeps the shortest", "BestTime_Parking_3", 41000, 39000, 40000, 39000},
      {"a first best time from two copies", "BestTime_City_0", std::nullopt, 52000, 50500, 50500},
      {"a one-shot flag: the last writer", "isnext2", 0, 1, 0, 0},
      {"a choice: the last writer", "Cars_no", 0, 2, 1, 1},
  };
  for (const MergeCase& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(file_);
    if (c.seeded) seed({{c.key, *c.seeded}});
    auto first = open();
    auto second = open();
    first->set(c.key, c.first);
    second->set(c.key, c.second);
    ASSERT_TRUE(first->save()) << first->lastError();
    ASSERT_TRUE(second->save()) << second->lastError();
    EXPECT_EQ(inFile(c.key), c.expected);
    EXPECT_EQ(second->get(c.key), c.expected);  // a save reads back what it merged
  }
}

TEST_F(MergeTest, ABuyInOneCopyWhileTheOtherEarnsKeepsBoth) {
  seed({{"Cash", 5000}, {"1IsUnLock", 0}});
  auto earner = open();
  auto buyer = open();
  for (int level = 0; level < 3; ++level) {
    addToCount(*earner, "Cash", 750);
    ASSERT_TRUE(earner->save());
  }
  // The buyer still reads the cash it opened with and pays from it.
  buyer->set("1IsUnLock", 1);
  addToCount(*buyer, "Cash", -5000);
  ASSERT_TRUE(buyer->save());
  EXPECT_EQ(inFile("Cash"), 2250);
  EXPECT_EQ(inFile("1IsUnLock"), 1);
}

TEST_F(MergeTest, ACopySeesWhatAnotherSavedWhenItPolls) {
  seed({{"Cash", 100}});
  auto reader = open();
  auto writer = open();
  addToCount(*reader, "Cash", 50);  // pending, not yet saved
  writer->set("Levels_no", 4);
  addToCount(*writer, "Cash", 1000);
  ASSERT_TRUE(writer->save());

  const auto later = SqliteStore::Clock::now() + std::chrono::hours(1);
  reader->pollAt(later);
  EXPECT_EQ(reader->get("Levels_no"), 4);
  EXPECT_EQ(reader->get("Cash"), 1150);  // its own pending change on top
  ASSERT_TRUE(reader->save());
  EXPECT_EQ(inFile("Cash"), 1150);
}

// Holds the file's write lock as another program would.
class Holder {
 public:
  explicit Holder(const fs::path& file) {
    EXPECT_EQ(sqlite3_open(file.c_str(), &db_), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db_, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  }
  ~Holder() { release(); }
  void release() {
    if (db_ == nullptr) return;
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(db_);
    db_ = nullptr;
  }

 private:
  sqlite3* db_ = nullptr;
};

TEST_F(MergeTest, AFileHeldAtStartIsOpenedLaterAndKeepsEverything) {
  seed({{"Cash", 1000}, {"Levels_no", 2}});
  Holder holder(file_);
  SqliteStore::Opened opened = SqliteStore::open(file_, saveMergeRule);
  EXPECT_EQ(opened.outcome, SqliteStore::OpenOutcome::Waiting);
  EXPECT_EQ(opened.message, "");  // nothing to tell the player yet
  SqliteStore& store = *opened.store;
  // The game runs on: a first run writes its Cash=0, then a level pays.
  if (!store.has("Cash")) store.set("Cash", 0);
  addToCount(store, "Cash", 750);
  store.set("Levels_no", 1);

  holder.release();
  store.pollAt(SqliteStore::Clock::now() + std::chrono::hours(1));  // the timer opens the file
  EXPECT_TRUE(store.savesToFile());
  EXPECT_EQ(store.get("Cash"), 1750);
  EXPECT_EQ(inFile("Cash"), 1000);  // opening commits nothing
  ASSERT_TRUE(store.save()) << store.lastError();
  EXPECT_EQ(inFile("Cash"), 1750);
  EXPECT_EQ(inFile("Levels_no"), 2);
}

TEST_F(MergeTest, ASaveThatFailedOnALockIsRetriedByTheTimer) {
  seed({{"Cash", 10}});
  auto store = open();
  addToCount(*store, "Cash", 750);
  {
    Holder holder(file_);
    EXPECT_FALSE(store->save());
    EXPECT_NE(store->lastError().find(file_.string()), std::string::npos) << store->lastError();
    EXPECT_EQ(inFile("Cash"), std::nullopt);  // the holder's transaction hides the file
  }
  EXPECT_EQ(inFile("Cash"), 10);
  store->pollAt(SqliteStore::Clock::now() + std::chrono::hours(1));
  EXPECT_FALSE(store->hasPendingWrites());
  EXPECT_EQ(store->lastError(), "");
  EXPECT_EQ(inFile("Cash"), 760);
}

TEST_F(MergeTest, APathTooLongForSqliteIsRefusedWithTheReasonAndLeavesNoFile) {
  fs::path deep = dir_;
  for (int i = 0; i < 8; ++i) deep /= std::string(90, 'd');
  SqliteStore::Opened opened = SqliteStore::open(deep / "settings.db", saveMergeRule);
  EXPECT_EQ(opened.outcome, SqliteStore::OpenOutcome::NotSaving);
  EXPECT_NE(opened.message.find("characters long"), std::string::npos) << opened.message;
  EXPECT_FALSE(fs::exists(deep));
}

TEST(Counters, GrowAndShrinkWithinThirtyTwoBits) {
  struct Case {
    std::int32_t start;
    std::int64_t amount;
    std::int32_t expected;
  };
  for (const Case& c : std::vector<Case>{{kMax, 750, kMax},
                                         {kMax - 749, 750, kMax},
                                         {kMax - 750, 750, kMax},
                                         {0, 750, 750},
                                         {kMin, -1, kMin},
                                         {100, -5000, -4900}}) {
    MemoryStore store({{"Cash", c.start}});
    addToCount(store, "Cash", c.amount);
    EXPECT_EQ(store.get("Cash"), c.expected) << c.start << " + " << c.amount;
  }
}

TEST(Counters, UnknownKeysGoToTheLastWriter) {
  EXPECT_EQ(saveMergeRule("CO"), MergeRule::LastWriter);
  EXPECT_EQ(saveMergeRule("IsNext1"), MergeRule::LastWriter);
  EXPECT_EQ(saveMergeRule("Cash"), MergeRule::AddChange);
  EXPECT_EQ(saveMergeRule("Off_Levels_no2"), MergeRule::Highest);
}

}  // namespace
}  // namespace hauler
