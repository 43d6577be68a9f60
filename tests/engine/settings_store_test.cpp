// The settings stores: the rules both share (pending writes, save, absent
// keys, the full value range), then the SQLite file's own cases: what is kept
// on disk, all-or-nothing saves, unreadable files and unwritable folders.

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "engine/data_dir.h"
#include "engine/memory_store.h"
#include "engine/sqlite_store.h"
#include "tests/support/settings_file.h"

namespace hauler {
namespace {

namespace fs = std::filesystem;

// The two ends of the 32-bit range the stores must hold exactly. The first value past kMax,
// 2147483648, appears below as one that makes a file unreadable.
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

// A fresh folder for one test, removed afterwards even if a test made it
// read-only.
class TempDir {
 public:
  // Throws instead of using an assertion, because a constructor cannot end the test. When it
  // throws, the destructor does not run, so nothing is removed.
  TempDir() {
    // mkdtemp replaces the six X characters in place, so it needs a writable buffer, and the
    // finished name is read back from that same string.
    std::string pattern = (fs::temp_directory_path() / "hauler-store-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  // Every call takes an error code, so cleanup cannot throw out of the destructor. Each folder
  // gets its owner permissions back before the iterator steps into it; otherwise remove_all could
  // not delete the entries of a folder that a test had made read-only.
  ~TempDir() {
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(path_, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
      if (it->is_directory(ec)) fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    }
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  [[nodiscard]] const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// Gives an empty string when the file cannot be opened, so comparing two results proves something
// only if one of them is known not to be empty.
std::string readBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeBytes(const fs::path& file, const std::string& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// Runs SQL on a file through a connection of its own, as another program
// would; fails the test when SQLite refuses it.
void rawExec(const fs::path& file, const std::string& sql) {
  // The ASSERT macros return from the enclosing function, which is why this one is void. A failure
  // here ends rawExec but not the test that called it.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  char* error = nullptr;
  int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
  // SQLite allocates the message, so it is copied before being freed. The connection is closed
  // before the check on rc, as a failing ASSERT would return and leave it open, perhaps still
  // holding a lock on the file.
  std::string message = error != nullptr ? error : "";
  sqlite3_free(error);
  sqlite3_close(db);
  ASSERT_EQ(rc, SQLITE_OK) << message;
}

bool runningAsRoot() { return ::geteuid() == 0; }

// Uses EXPECT because ASSERT cannot be used in a function that returns a value. The caller owns
// the store; the connection stays open until that pointer is reset or goes out of scope.
std::unique_ptr<SqliteStore> openExpecting(const fs::path& file, SqliteStore::OpenOutcome expected) {
  SqliteStore::Opened opened = SqliteStore::open(file);
  EXPECT_NE(opened.store, nullptr);
  EXPECT_EQ(opened.outcome, expected) << opened.message;
  return std::move(opened.store);
}

// ---------------------------------------------------------------------------
// The rules every store keeps, run against both.

class StoreHarness {
 public:
  virtual ~StoreHarness() = default;
  // A reference taken from here must not be kept across restart(): the SQLite harness destroys its
  // store object there and builds another.
  virtual StoredSettings& store() = 0;
  // What the next run of the game would find: unsaved writes are gone.
  virtual void restart() = 0;
};

// The same MemoryStore object lives through a restart, so whatever counts as saved has to be kept
// inside it, apart from the pending writes.
class MemoryHarness final : public StoreHarness {
 public:
  StoredSettings& store() override { return store_; }
  void restart() override { store_.simulateRestart(); }

 private:
  MemoryStore store_;
};

class SqliteHarness final : public StoreHarness {
 public:
  SqliteHarness() : file_(dir_.path() / "settings.db") {
    // The folder is new, so anything but Created would mean that the store mistook an absent file
    // for an existing one.
    store_ = openExpecting(file_, SqliteStore::OpenOutcome::Created);
  }
  StoredSettings& store() override { return *store_; }
  void restart() override {
    // The old store is closed before the file is opened again. With the assignment alone, the new
    // store would be opened while the old one still existed, which is not what a new run of the
    // game meets. Loaded is expected even if nothing was ever saved, so creating a store must
    // already leave a valid file behind.
    store_.reset();
    store_ = openExpecting(file_, SqliteStore::OpenOutcome::Loaded);
  }

 private:
  // Members are destroyed in reverse order, so the store closes its file before the folder is
  // removed. file_ is also built from dir_ and must stay declared after it.
  TempDir dir_;
  fs::path file_;
  std::unique_ptr<SqliteStore> store_;
};

struct StoreKind {
  const char* name;
  // Called once per test, so no test sees values left by another.
  std::function<std::unique_ptr<StoreHarness>()> make;
  // GoogleTest prints the parameter with this operator in its reports.
  friend std::ostream& operator<<(std::ostream& out, const StoreKind& kind) { return out << kind.name; }
};

// Runs each TEST_P below once per store kind. The tests reach the store through store() on every
// use, so they carry on with the right object after restart().
class StoreContract : public ::testing::TestWithParam<StoreKind> {
 protected:
  void SetUp() override { harness_ = GetParam().make(); }
  StoredSettings& store() { return harness_->store(); }
  void restart() { harness_->restart(); }

  std::unique_ptr<StoreHarness> harness_;
};

// get() alone cannot tell a missing key from a stored 0; only has() can. A store that skipped
// zeros when saving would pass the reads of the value but fail has() after the restart.
TEST_P(StoreContract, AbsentKeyReadsZeroAndZeroIsStillPresent) {
  EXPECT_EQ(store().get("Cash"), 0);
  EXPECT_FALSE(store().has("Cash"));

  store().set("Cash", 0);
  EXPECT_TRUE(store().has("Cash"));
  EXPECT_FALSE(store().has("cash"));
  ASSERT_TRUE(store().save());
  restart();
  EXPECT_TRUE(store().has("Cash"));
  EXPECT_EQ(store().get("Cash"), 0);
}

TEST_P(StoreContract, WritesAreReadAtOnceButLostWithoutSave) {
  store().set("Cash", 750);
  EXPECT_EQ(store().get("Cash"), 750);
  EXPECT_TRUE(store().has("Cash"));
  restart();
  EXPECT_FALSE(store().has("Cash"));
  EXPECT_EQ(store().get("Cash"), 0);
}

// All keys go into one save, so keys that a store wrongly treats as equal overwrite each other and
// show up as a wrong value. For example, if case were ignored, "isnext", "IsNext" and "ISNEXT"
// could not read back as 1, 2 and 3. The quotes and semicolons would break SQL made by pasting the
// key into the statement.
TEST_P(StoreContract, SavedValuesAndKeysRoundTripExactly) {
  // The key with a NUL inside is built with its length, 10, because a string made from the bare
  // literal would stop at the NUL and become "nul", the key of the next entry.
  const std::vector<std::pair<std::string, std::int32_t>> cases = {
      {"Cash", kMax},
      {"CO", kMin},
      {"minus one", -1},
      {"zero", 0},
      {"isnext", 1},
      {"IsNext", 2},  // keys are case-sensitive
      {"ISNEXT", 3},
      {"it's", 4},
      {"a;b", 5},
      {"x'); DROP TABLE settings; --", 6},
      {"\"double\"", 7},
      {"ключ", 8},
      {"トラック🚚", 9},
      {"", 10},
      {std::string("nul\0inside", 10), 11},
      {std::string("nul"), 12},  // must stay apart from the key above
      {std::string(2000, 'k'), 13},
  };
  for (const auto& [key, value] : cases) store().set(key, value);
  ASSERT_TRUE(store().save()) << store().lastError();
  EXPECT_EQ(store().lastError(), "");
  restart();
  for (const auto& [key, value] : cases) {
    EXPECT_TRUE(store().has(key)) << key;
    EXPECT_EQ(store().get(key), value) << key;
  }
}

// Covers three kinds of overwriting: 4 replaces the pending 3, 5 replaces the saved 4, and 6 is
// dropped by the restart. The saved 5 is therefore what must come back.
TEST_P(StoreContract, LaterWritesReplaceEarlierOnes) {
  store().set("Levels_no", 3);
  store().set("Levels_no", 4);  // two writes before one save
  ASSERT_TRUE(store().save());
  store().set("Levels_no", 5);
  ASSERT_TRUE(store().save());
  store().set("Levels_no", 6);  // never saved
  restart();
  EXPECT_EQ(store().get("Levels_no"), 5);
}

// The first save runs on a store that has never been written to, the last on one whose writes have
// just been saved. Neither may fail, and the last must not replace the saved values with an empty
// set.
TEST_P(StoreContract, SaveWithNothingPendingSucceedsAndKeepsValues) {
  EXPECT_TRUE(store().save());
  store().set("Cash", 9);
  ASSERT_TRUE(store().save());
  EXPECT_TRUE(store().save());
  restart();
  EXPECT_EQ(store().get("Cash"), 9);
}

// The last argument names each run after its store, giving a suffix such as /Sqlite in place of an
// index. GoogleTest accepts only letters, digits and underscores there, and the names must differ.
INSTANTIATE_TEST_SUITE_P(
    Stores, StoreContract,
    ::testing::Values(StoreKind{"Memory", [] { return std::unique_ptr<StoreHarness>(new MemoryHarness); }},
                      StoreKind{"Sqlite", [] { return std::unique_ptr<StoreHarness>(new SqliteHarness); }}),
    [](const ::testing::TestParamInfo<StoreKind>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// The memory store's failure injection.

TEST(MemoryStore, InjectedFailuresKeepWritesPendingAndSavedValuesIntact) {
  // The initial values count as already saved: they are what savedValues() reports until a save
  // succeeds.
  MemoryStore store({{"Cash", 100}});
  store.set("Cash", 40);
  store.set("MST1", 1);
  // Both writes are pending when the failures are armed, so each of the next two saves has
  // something to lose.
  store.failNextSaves(2, "no space left on device");

  for (int attempt = 0; attempt < 2; ++attempt) {
    EXPECT_FALSE(store.save()) << attempt;
    EXPECT_EQ(store.lastError(), "no space left on device");
    // Saved and pending values are checked side by side: after a failed save the saved Cash is
    // still 100 and MST1 is absent, while get() already answers 40.
    EXPECT_EQ(store.savedValues(), (MemoryStore::Values{{"Cash", 100}}));
    EXPECT_TRUE(store.hasPendingWrites());
    EXPECT_EQ(store.get("Cash"), 40);
  }
  // Only successful saves are counted: two failed attempts leave the count at 0, and the third
  // call brings it to 1.
  EXPECT_EQ(store.saveCount(), 0);

  // No set() comes before this call, so what it saves can only be the writes kept through the two
  // failures.
  EXPECT_TRUE(store.save());
  EXPECT_EQ(store.lastError(), "");
  EXPECT_EQ(store.savedValues(), (MemoryStore::Values{{"Cash", 40}, {"MST1", 1}}));
  EXPECT_FALSE(store.hasPendingWrites());
  EXPECT_EQ(store.saveCount(), 1);
}

// The failed save must not have moved 40 into the saved values; if it had, the restart would bring
// back 40 in place of 100.
TEST(MemoryStore, FailureThenRestartLosesOnlyTheUnsavedWrites) {
  MemoryStore store({{"Cash", 100}});
  store.set("Cash", 40);
  store.failNextSaves(1, "disk full");
  EXPECT_FALSE(store.save());
  store.simulateRestart();
  EXPECT_EQ(store.get("Cash"), 100);
}

// A later call replaces the number of failures still due and does not add to it: 3 becomes 0, so
// the very next save goes through.
TEST(MemoryStore, ZeroFailuresCancelsInjection) {
  MemoryStore store;
  store.failNextSaves(3, "disk full");
  store.failNextSaves(0);
  store.set("Cash", 1);
  EXPECT_TRUE(store.save());
  EXPECT_EQ(store.savedValues().at("Cash"), 1);
}

// ---------------------------------------------------------------------------
// The SQLite store on disk.

class SqliteStoreTest : public ::testing::Test {
 protected:
  // Only a path: the fixture creates the folder but no file, so each test decides what open()
  // finds there.
  fs::path file() const { return dir_.path() / "settings.db"; }

  // A store saved with the given values, closed again.
  void makeStore(const std::vector<std::pair<std::string, std::int32_t>>& values) {
    // The local pointer closes the store on return, so the tests that follow can open, alter or
    // replace the file with no other connection on it.
    auto store = openExpecting(file(), SqliteStore::OpenOutcome::Created);
    for (const auto& [key, value] : values) store->set(key, value);
    ASSERT_TRUE(store->save()) << store->lastError();
  }

  TempDir dir_;
};

// Checks every folder that open() had to create, not just the last one. Folders made with the
// common default modes would typically come out as 0755, readable by other users.
TEST_F(SqliteStoreTest, CreatesMissingFoldersPrivateToTheUser) {
  fs::path nested = dir_.path() / "a" / "b" / "hauler" / "settings.db";
  auto store = openExpecting(nested, SqliteStore::OpenOutcome::Created);
  EXPECT_TRUE(store->savesToFile());
  EXPECT_EQ(store->path(), nested);
  store->set("Cash", 5);
  ASSERT_TRUE(store->save());
  for (const fs::path& folder : {dir_.path() / "a", dir_.path() / "a" / "b", nested.parent_path()}) {
    struct stat info {};
    ASSERT_EQ(::stat(folder.c_str(), &info), 0) << folder;
    // The mask drops the file type bits, which st_mode holds together with the permissions.
    EXPECT_EQ(info.st_mode & 0777, 0700u) << folder;
  }
  struct stat info {};
  ASSERT_EQ(::stat(nested.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  store.reset();
  EXPECT_EQ(openExpecting(nested, SqliteStore::OpenOutcome::Loaded)->get("Cash"), 5);
}

TEST_F(SqliteStoreTest, StoresIntegersInTheSettingsTable) {
  makeStore({{"Cash", kMin}, {"Levels_no", 7}});
  // Read from the file and not through the store, so that a store which merely agreed with itself
  // would not pass. kMin also shows that the sign survives.
  EXPECT_EQ(test::storedValueInFile(file(), "Cash"), kMin);
  EXPECT_EQ(test::storedValueInFile(file(), "Levels_no"), 7);
  // The file is one self-contained file at rest: no journal beside it.
  EXPECT_FALSE(fs::exists(file().string() + "-journal"));
  EXPECT_FALSE(fs::exists(file().string() + "-wal"));
}

TEST_F(SqliteStoreTest, SaveIsAllOrNothingAndAFailedSaveIsRetried) {
  makeStore({{"a", 1}});
  // Another program makes the insert of one key fail halfway through a save.
  rawExec(file(),
          "CREATE TABLE s2 (key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL, CHECK (key <> 'poison'));"
          "INSERT INTO s2 SELECT key, value FROM settings; DROP TABLE settings; ALTER TABLE s2 RENAME TO settings;");
  // The extra CHECK does not stop the store from loading, so the failure comes only at the save.
  auto store = openExpecting(file(), SqliteStore::OpenOutcome::Loaded);
  // Written in key order: "a" and "b" reach the table before "poison" fails.
  store->set("a", 2);
  store->set("b", 3);
  store->set("poison", 4);
  store->set("z", 5);

  // By the time "poison" is refused, a=2 and b=3 have been written inside the transaction. Rolling
  // it back must undo both, so the file still has a=1 and no "b", while the store goes on
  // answering 2 for "a".
  EXPECT_FALSE(store->save());
  EXPECT_NE(store->lastError().find(file().string()), std::string::npos) << store->lastError();
  EXPECT_NE(store->lastError().find("CHECK constraint failed"), std::string::npos) << store->lastError();
  EXPECT_TRUE(store->hasPendingWrites());
  EXPECT_EQ(store->get("a"), 2);
  EXPECT_EQ(test::storedValueInFile(file(), "a"), 1);
  EXPECT_EQ(test::storedValueInFile(file(), "b"), std::nullopt);

  // Rebuilds the table without the CHECK while the store is still open. This also shows that the
  // failed save left no transaction open, since a lock held by the store would make this SQL fail.
  rawExec(file(),
          "CREATE TABLE s2 (key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL);"
          "INSERT INTO s2 SELECT key, value FROM settings; DROP TABLE settings; ALTER TABLE s2 RENAME TO settings;");
  // Nothing is set again before this save, so all four values must come from the writes that
  // stayed pending. The store must also cope with the table having been replaced under its open
  // connection.
  ASSERT_TRUE(store->save()) << store->lastError();
  EXPECT_EQ(store->lastError(), "");
  store.reset();
  auto reopened = openExpecting(file(), SqliteStore::OpenOutcome::Loaded);
  for (const auto& [key, value] :
       std::vector<std::pair<std::string, int>>{{"a", 2}, {"b", 3}, {"poison", 4}, {"z", 5}}) {
    EXPECT_EQ(reopened->get(key), value) << key;
  }
}

TEST_F(SqliteStoreTest, AKillRightAfterSaveLosesNothingSaved) {
  makeStore({{"Cash", 100}});
  // makeStore has closed its store by now, so no SQLite connection is carried across the fork; the
  // child opens its own.
  pid_t child = ::fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    // The child makes no GoogleTest checks: a failure noted in its copy of the process would never
    // reach the parent. It reports only through the way it ends.
    auto opened = SqliteStore::open(file());
    opened.store->set("Cash", 850);
    opened.store->set("MST2", 1);
    bool saved = opened.store->save();
    opened.store->set("MST3", 1);  // written after the save: lost by the kill
    // _exit skips destructors and exit handlers. A normal return would run the child's copy of the
    // fixture and delete the folder that the parent still has to read. SIGKILL skips them as well,
    // so nothing can be written out late on the way down.
    if (!saved) ::_exit(1);
    ::kill(::getpid(), SIGKILL);
    ::_exit(2);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // A child ended by a signal got past its save; one that ended with _exit(1) did not, and there
  // would be nothing to check in the file.
  ASSERT_TRUE(WIFSIGNALED(status)) << "the child's save failed";
  EXPECT_EQ(WTERMSIG(status), SIGKILL);

  auto store = openExpecting(file(), SqliteStore::OpenOutcome::Loaded);
  EXPECT_EQ(store->get("Cash"), 850);
  EXPECT_EQ(store->get("MST2"), 1);
  EXPECT_FALSE(store->has("MST3"));
}

TEST_F(SqliteStoreTest, AnEmptyFileIsTakenAsANewStore) {
  writeBytes(file(), "");
  // Created is expected although a file exists at the path: SQLite reads a file of zero length as
  // a database with no tables, so there is nothing to move aside.
  auto store = openExpecting(file(), SqliteStore::OpenOutcome::Created);
  store->set("Cash", 1);
  ASSERT_TRUE(store->save()) << store->lastError();
  store.reset();
  EXPECT_EQ(openExpecting(file(), SqliteStore::OpenOutcome::Loaded)->get("Cash"), 1);
}

// Files that are not a store: each is moved aside untouched and a new store
// takes its place.
struct UnreadableCase {
  // Also used as the suffix of the test name, so it must be unique and made of letters, digits or
  // underscores.
  const char* name;
  // Writes the bad file at the given path.
  std::function<void(const fs::path&)> make;
  // A fragment of the reason the message must give.
  const char* reason;
  friend std::ostream& operator<<(std::ostream& out, const UnreadableCase& c) { return out << c.name; }
};

// The seed is fixed and the output of mt19937 is laid down by the C++ standard, so every run tests
// the same bytes and a failure can be repeated.
std::string pseudoRandomBytes(std::size_t count) {
  std::mt19937 generator(12345);
  std::string bytes(count, '\0');
  for (char& c : bytes) c = static_cast<char>(generator() & 0xff);
  return bytes;
}

// Builds the list on first call and returns the same one afterwards. Only the descriptions are
// built then; the files are written when a test calls make.
const std::vector<UnreadableCase>& unreadableCases() {
  // HeaderThenGarbage passes a check of the opening bytes alone: the 16 bytes of SQLite's
  // signature, its closing NUL included, are followed by 4080 bytes of noise, 4096 in all.
  static const std::vector<UnreadableCase> cases = {
      {"TextFile", [](const fs::path& f) { writeBytes(f, "cash=1000000\n"); }, "not a database"},
      {"RandomBytes", [](const fs::path& f) { writeBytes(f, pseudoRandomBytes(8192)); }, "not a database"},
      {"HeaderThenGarbage",
       [](const fs::path& f) { writeBytes(f, std::string("SQLite format 3\0", 16) + pseudoRandomBytes(4080)); }, ""},
      {"OtherTable",
       [](const fs::path& f) {
         // A sound database that belongs to some other program. It opens without error, so only
         // looking for the table shows that it is not a store.
         rawExec(f, "CREATE TABLE scores (name TEXT, points INTEGER); INSERT INTO scores VALUES ('me', 3);");
       },
       "no settings table"},
      {"SettingsIsAView",
       [](const fs::path& f) {
         // The view has the right name and the right columns, so a query on it would work; only
         // the kind of object gives it away.
         rawExec(f,
                 "CREATE TABLE t (key TEXT PRIMARY KEY, value INTEGER); "
                 "CREATE VIEW settings AS SELECT key, value FROM t;");
       },
       "not a table"},
      {"WrongColumnName",
       [](const fs::path& f) { rawExec(f, "CREATE TABLE settings (key TEXT PRIMARY KEY, amount INTEGER);"); },
       "columns"},
      {"ExtraColumn",
       [](const fs::path& f) {
         // The added column is NOT NULL and has no default, so inserting just a key and a value
         // would fail on every new key.
         rawExec(f, "CREATE TABLE settings (key TEXT PRIMARY KEY, value INTEGER, note TEXT NOT NULL);");
       },
       "columns"},
      {"KeyNotPrimary", [](const fs::path& f) { rawExec(f, "CREATE TABLE settings (key TEXT, value INTEGER);"); },
       "columns"},
      {"CaseBlindKeys",
       [](const fs::path& f) {
         // With NOCASE, "isnext" and "IsNext" would be one row, which breaks the rule that keys
         // differ by case.
         rawExec(f, "CREATE TABLE settings (key TEXT PRIMARY KEY COLLATE NOCASE, value INTEGER);");
       },
       "columns"},
      {"TextValue",
       [](const fs::path& f) {
         // SQLite column types are only a preference: text that does not look like a number stays
         // text in an INTEGER column. The row for Cash is valid, so the message must name CO, the
         // one that is not.
         rawExec(f,
                 "CREATE TABLE settings (key TEXT PRIMARY KEY, value INTEGER); "
                 "INSERT INTO settings VALUES ('Cash', 10), ('CO', 'lots');");
       },
       "\"CO\" is not a 32-bit integer"},
      {"FractionValue",
       [](const fs::path& f) {
         // 1.5 cannot become an integer without loss, so SQLite keeps it as a real number. Reading
         // it as an integer would quietly give 1.
         rawExec(f,
                 "CREATE TABLE settings (key TEXT PRIMARY KEY, value INTEGER); "
                 "INSERT INTO settings VALUES ('Cash', 1.5);");
       },
       "not a 32-bit integer"},
      {"ValueBeyond32Bits",
       [](const fs::path& f) {
         // One more than kMax. SQLite integers have 64 bits, so the file holds it exactly, but
         // cutting it down to 32 bits would turn it into kMin.
         rawExec(f,
                 "CREATE TABLE settings (key TEXT PRIMARY KEY, value INTEGER); "
                 "INSERT INTO settings VALUES ('Cash', 2147483648);");
       },
       "not a 32-bit integer"},
      {"BlobKey",
       [](const fs::path& f) {
         // A TEXT column does not convert blobs, so the key stays a blob and would not match any
         // key looked up as text.
         rawExec(f,
                 "CREATE TABLE settings (key TEXT PRIMARY KEY, value INTEGER); "
                 "INSERT INTO settings VALUES (CAST(x'00ff' AS BLOB), 1);");
       },
       "keys is not text"},
      // A store that would run SQL of its own on every save.
      {"Trigger",
       [](const fs::path& f) {
         rawExec(f,
                 "CREATE TABLE settings (key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL); "
                 "CREATE TABLE log (n INTEGER); "
                 "CREATE TRIGGER t AFTER UPDATE ON settings BEGIN INSERT INTO log VALUES (1); END;");
       },
       "triggers or views"},
      {"ViewBesideTheTable",
       [](const fs::path& f) {
         // Here the table itself is correct, unlike in SettingsIsAView. The file is refused for
         // what else its schema contains.
         rawExec(f,
                 "CREATE TABLE settings (key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL); "
                 "CREATE VIEW v AS SELECT key FROM settings;");
       },
       "triggers or views"},
      // A link to a valid store elsewhere is moved aside as a link; what it
      // points to is never written.
      {"Symlink",
       [](const fs::path& f) {
         // Two levels up from the scratch file is the test's own folder, so the target outlives
         // the removal of the scratch folder and is still cleaned up with the test.
         const fs::path target = f.parent_path().parent_path() / "elsewhere.db";
         rawExec(target,
                 "CREATE TABLE settings (key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL); "
                 "INSERT INTO settings VALUES ('Cash', 7);");
         fs::create_symlink(target, f);
       },
       "symlink"},
      {"TruncatedStore",
       [](const fs::path& f) {
         {
           auto store = SqliteStore::open(f).store;
           // Enough rows to spread the table over many pages, so that cutting the file in half
           // removes pages the rest still refers to.
           for (int i = 0; i < 2000; ++i) store->set("key_number_" + std::to_string(i), i);
           ASSERT_TRUE(store->save());
         }
         std::string bytes = readBytes(f);
         // Makes sure that the half kept is more than 8192 bytes, so the start of the file
         // survives and the damage lies further in.
         ASSERT_GT(bytes.size(), 16384u);
         writeBytes(f, bytes.substr(0, bytes.size() / 2));
       },
       ""},
  };
  return cases;
}

// A fixture of its own because TEST_P needs one that carries a parameter; each case gets a
// separate folder.
class UnreadableFile : public ::testing::TestWithParam<UnreadableCase> {
 protected:
  TempDir dir_;
};

TEST_P(UnreadableFile, IsKeptByteForByteAndANewStoreStarts) {
  const fs::path file = dir_.path() / "settings.db";
  {
    // Built elsewhere, so that no journal of the building is left beside it.
    const fs::path scratch = dir_.path() / "scratch" / "settings.db";
    fs::create_directories(scratch.parent_path());
    GetParam().make(scratch);
    // Renaming moves a symlink itself and not its target, so the Symlink case arrives here still a
    // link.
    fs::rename(scratch, file);
    fs::remove_all(scratch.parent_path());
  }
  const std::string original = readBytes(file);
  // readBytes gives an empty string for a missing file, so without this check the comparisons
  // below could pass with nothing on either side.
  ASSERT_FALSE(original.empty());

  SqliteStore::Opened opened = SqliteStore::open(file);
  ASSERT_NE(opened.store, nullptr);
  ASSERT_EQ(opened.outcome, SqliteStore::OpenOutcome::MovedAside) << opened.message;
  // The message must name the original path, the new path and the reason, since it is how a caller
  // can tell what happened to the file.
  EXPECT_NE(opened.message.find(file.string()), std::string::npos) << opened.message;
  EXPECT_NE(opened.message.find(opened.movedTo.string()), std::string::npos) << opened.message;
  EXPECT_NE(opened.message.find(GetParam().reason), std::string::npos) << opened.message;
  EXPECT_EQ(opened.movedTo.parent_path(), dir_.path());
  // rfind with position 0 can match only at the start, which makes this a test of the prefix. What
  // follows the dash is left open.
  EXPECT_EQ(opened.movedTo.filename().string().rfind("settings.db.unreadable-", 0), 0u) << opened.movedTo;
  EXPECT_EQ(readBytes(opened.movedTo), original);

  // The new store starts empty and saves normally.
  StoredSettings& store = *opened.store;
  // Several of the bad files do hold a Cash row, 7 behind the symlink for one. None of it may be
  // carried into the new store.
  EXPECT_FALSE(store.has("Cash"));
  store.set("Cash", 25);
  ASSERT_TRUE(store.save()) << store.lastError();
  opened.store.reset();
  EXPECT_EQ(openExpecting(file, SqliteStore::OpenOutcome::Loaded)->get("Cash"), 25);
  // Checked again after the save. For the symlink, reading the moved link reads its target, so
  // this also shows that the 25 went to the new file and not through the link.
  EXPECT_EQ(readBytes(opened.movedTo), original);
}

INSTANTIATE_TEST_SUITE_P(Files, UnreadableFile, ::testing::ValuesIn(unreadableCases()),
                         [](const ::testing::TestParamInfo<UnreadableCase>& info) {
                           return std::string(info.param.name);
                         });

// Each round puts a different bad file at the same path. If a later move reused an earlier name,
// the text of the first copy would be gone and both the content and the name checks would fail.
TEST_F(SqliteStoreTest, MovingAsideNeverReplacesAnEarlierCopy) {
  std::vector<std::pair<fs::path, std::string>> copies;
  for (int i = 0; i < 3; ++i) {
    std::string bytes = "not a store, copy " + std::to_string(i);
    writeBytes(file(), bytes);
    SqliteStore::Opened opened = SqliteStore::open(file());
    ASSERT_EQ(opened.outcome, SqliteStore::OpenOutcome::MovedAside) << opened.message;
    opened.store.reset();
    // Removes the new store that took the path, so the next round starts from the bad file alone.
    fs::remove(file());
    copies.emplace_back(opened.movedTo, bytes);
  }
  for (std::size_t i = 0; i < copies.size(); ++i) {
    EXPECT_EQ(readBytes(copies[i].first), copies[i].second) << copies[i].first;
    // Comparing each copy with those before it covers every pair: 1 with 0, then 2 with 0 and 1.
    for (std::size_t j = 0; j < i; ++j) EXPECT_NE(copies[i].first, copies[j].first);
  }
}

TEST_F(SqliteStoreTest, AJournalBesideAnUnreadableFileMovesWithIt) {
  writeBytes(file(), "not a store");
  // A leftover journal whose header was zeroed: SQLite ignores it, but a new
  // store must not inherit it.
  const std::string journal = std::string(512, '\0') + "leftover";
  // SQLite finds a journal purely by name, the database path plus "-journal". Left in place, this
  // one would be paired with the new store.
  writeBytes(file().string() + "-journal", journal);

  SqliteStore::Opened opened = SqliteStore::open(file());
  ASSERT_EQ(opened.outcome, SqliteStore::OpenOutcome::MovedAside) << opened.message;
  // The journal takes the new name of its database with the same suffix, so the two still belong
  // together after the move.
  EXPECT_EQ(readBytes(opened.movedTo.string() + "-journal"), journal);
  opened.store->set("Cash", 1);
  EXPECT_TRUE(opened.store->save()) << opened.store->lastError();
  EXPECT_EQ(readBytes(opened.movedTo), "not a store");
}

// A store that cannot save still answers reads and keeps writes in memory.
void expectWorksWithoutSaving(SqliteStore& store, const fs::path& file) {
  // Shared by the tests whose open() ends in NotSaving. It leaves Cash at 42 in memory, and the
  // caller then checks that the disk was not touched.
  EXPECT_FALSE(store.savesToFile());
  store.set("Cash", 42);
  EXPECT_EQ(store.get("Cash"), 42);
  // The second attempt shows that a failed save does not drop the pending write, which would let
  // the next save succeed with nothing to do.
  for (int attempt = 0; attempt < 2; ++attempt) {
    EXPECT_FALSE(store.save());
    EXPECT_NE(store.lastError().find(file.string()), std::string::npos) << store.lastError();
  }
  EXPECT_EQ(store.get("Cash"), 42);
}

TEST_F(SqliteStoreTest, AFolderInPlaceOfTheFileIsLeftAndNothingIsSaved) {
  // The inner folder makes the outer one non-empty, so its loss or replacement would be noticed at
  // the end.
  fs::create_directories(file() / "inside");
  SqliteStore::Opened opened = SqliteStore::open(file());
  ASSERT_NE(opened.store, nullptr);
  EXPECT_EQ(opened.outcome, SqliteStore::OpenOutcome::NotSaving);
  EXPECT_NE(opened.message.find(file().string()), std::string::npos) << opened.message;
  // A folder is not treated like an unreadable file: it is not moved aside, so there is no new
  // path to report.
  EXPECT_TRUE(opened.movedTo.empty());
  expectWorksWithoutSaving(*opened.store, file());
  EXPECT_TRUE(fs::is_directory(file() / "inside"));
}

TEST_F(SqliteStoreTest, AFolderThatCannotBeCreatedMeansNothingIsSaved) {
  writeBytes(dir_.path() / "blocker", "a file where a folder should be");
  // The path runs through a regular file, so creating the folders fails for every user, root
  // included. That is why this test needs no skip.
  const fs::path file = dir_.path() / "blocker" / "hauler" / "settings.db";
  SqliteStore::Opened opened = SqliteStore::open(file);
  ASSERT_NE(opened.store, nullptr);
  EXPECT_EQ(opened.outcome, SqliteStore::OpenOutcome::NotSaving);
  EXPECT_NE(opened.message.find(file.string()), std::string::npos) << opened.message;
  expectWorksWithoutSaving(*opened.store, file);
  EXPECT_EQ(readBytes(dir_.path() / "blocker"), "a file where a folder should be");
}

TEST_F(SqliteStoreTest, AFailedSaveKeepsOldDataAndRetriesLater) {
  makeStore({{"Cash", 100}});
  auto store = openExpecting(file(), SqliteStore::OpenOutcome::Loaded);
  // A folder where the journal must go makes every write fail, even as root.
  const fs::path blocker = file().string() + "-journal";
  // Placed only after the store has been opened, so loading is not affected and the save is the
  // first thing to meet it.
  fs::create_directory(blocker);
  store->set("Cash", 850);
  EXPECT_FALSE(store->save());
  EXPECT_NE(store->lastError().find(file().string()), std::string::npos) << store->lastError();
  EXPECT_EQ(store->get("Cash"), 850);

  fs::remove(blocker);
  // Read after the blocker is gone, because SQLite looks for a journal when reading too.
  EXPECT_EQ(test::storedValueInFile(file(), "Cash"), 100);
  ASSERT_TRUE(store->save()) << store->lastError();
  EXPECT_EQ(store->lastError(), "");
  EXPECT_EQ(test::storedValueInFile(file(), "Cash"), 850);
}

TEST_F(SqliteStoreTest, ReadOnlyFolderLoadsOldDataButCannotSave) {
  if (runningAsRoot()) GTEST_SKIP() << "permissions do not stop root from writing";
  makeStore({{"Cash", 100}});
  // The folder can still be listed and entered, but no entry can be added or removed. The file
  // keeps its own permissions; it is the journal beside it that SQLite cannot create.
  fs::permissions(dir_.path(), fs::perms::owner_read | fs::perms::owner_exec);

  // The outcome is Loaded and not NotSaving: the old values are there to be read, and the trouble
  // appears only at save().
  auto store = openExpecting(file(), SqliteStore::OpenOutcome::Loaded);
  EXPECT_EQ(store->get("Cash"), 100);
  store->set("Cash", 850);
  EXPECT_FALSE(store->save());
  EXPECT_NE(store->lastError().find(file().string()), std::string::npos) << store->lastError();
  EXPECT_EQ(store->get("Cash"), 850);
  EXPECT_EQ(test::storedValueInFile(file(), "Cash"), 100);

  fs::permissions(dir_.path(), fs::perms::owner_all);
  // The same open store saves once the folder is writable again, so a failed save must not switch
  // it to memory only for good.
  ASSERT_TRUE(store->save()) << store->lastError();
  EXPECT_EQ(test::storedValueInFile(file(), "Cash"), 850);
}

TEST_F(SqliteStoreTest, UnreadableFileInReadOnlyFolderIsLeftAndNothingIsSaved) {
  if (runningAsRoot()) GTEST_SKIP() << "permissions do not stop root from writing";
  writeBytes(file(), "not a store");
  fs::permissions(dir_.path(), fs::perms::owner_read | fs::perms::owner_exec);

  // The same content in a writable folder is moved aside. Renaming needs write access to the
  // folder, so here the file has to stay and the store runs from memory.
  SqliteStore::Opened opened = SqliteStore::open(file());
  ASSERT_NE(opened.store, nullptr);
  EXPECT_EQ(opened.outcome, SqliteStore::OpenOutcome::NotSaving);
  EXPECT_NE(opened.message.find(file().string()), std::string::npos) << opened.message;
  EXPECT_NE(opened.message.find("left as it is"), std::string::npos) << opened.message;
  expectWorksWithoutSaving(*opened.store, file());
  EXPECT_EQ(readBytes(file()), "not a store");
}

TEST_F(SqliteStoreTest, NoFileInReadOnlyFolderMeansNothingIsSaved) {
  if (runningAsRoot()) GTEST_SKIP() << "permissions do not stop root from writing";
  fs::permissions(dir_.path(), fs::perms::owner_read | fs::perms::owner_exec);
  SqliteStore::Opened opened = SqliteStore::open(file());
  ASSERT_NE(opened.store, nullptr);
  // Compare with the read-only folder that already holds a store, where the outcome is Loaded:
  // here there is nothing to read and no file can be made.
  EXPECT_EQ(opened.outcome, SqliteStore::OpenOutcome::NotSaving);
  expectWorksWithoutSaving(*opened.store, file());
  EXPECT_FALSE(fs::exists(file()));
}

// ---------------------------------------------------------------------------
// Where the data folder is.

TEST(DataDir, FollowsTheXdgRules) {
  // A null pointer stands for a variable that is not set.
  struct Case {
    const char* xdg;
    const char* home;
    const char* expected;
  };
  // A relative path is ignored wherever it appears: "relative/xdg" with home "/home/me" falls back
  // to the folder under home, and a relative home gives no folder at all. Home matters only when
  // the first value cannot be used, so "/data/xdg" works without it.
  const Case cases[] = {
      {"/data/xdg", "/home/me", "/data/xdg/hauler"},
      {"/data/xdg/", "/home/me", "/data/xdg/hauler"},
      {nullptr, "/home/me", "/home/me/.local/share/hauler"},
      {"", "/home/me", "/home/me/.local/share/hauler"},
      {"relative/xdg", "/home/me", "/home/me/.local/share/hauler"},
      {"/data/xdg", nullptr, "/data/xdg/hauler"},
      {nullptr, nullptr, ""},
      {nullptr, "relative/home", ""},
      {"relative/xdg", "", ""},
  };
  for (const Case& c : cases) {
    // Null is replaced by text before printing, as streaming a null char pointer is not allowed.
    EXPECT_EQ(dataDirFrom(c.xdg, c.home), fs::path(c.expected))
        << "XDG_DATA_HOME=" << (c.xdg ? c.xdg : "(unset)") << " HOME=" << (c.home ? c.home : "(unset)");
  }
}

// Sets an environment variable for one test and restores it afterwards.
class EnvOverride {
 public:
  // Passing nullptr as the value unsets the variable. The name is kept as a pointer and not
  // copied, so it must outlive the object; the string literals used here do.
  EnvOverride(const char* name, const char* value) : name_(name) {
    // The old value is copied, because the pointer from getenv may stop being valid once the
    // variable is changed.
    if (const char* old = std::getenv(name)) old_ = old;
    if (value != nullptr) {
      ::setenv(name, value, 1);
    } else {
      ::unsetenv(name);
    }
  }
  // A variable that was not set before is unset again. Writing it back as an empty value would
  // leave it present for the tests that follow.
  ~EnvOverride() {
    if (old_) {
      ::setenv(name_, old_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }
  // A copy would restore the variable a second time, possibly after another override had taken
  // effect.
  EnvOverride(const EnvOverride&) = delete;
  EnvOverride& operator=(const EnvOverride&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(DataDir, ReadsTheEnvironment) {
  {
    // Each block restores the environment at its closing brace, so the cases do not affect one
    // another.
    EnvOverride xdg("XDG_DATA_HOME", "/data/xdg");
    EXPECT_EQ(defaultDataDir(), fs::path("/data/xdg/hauler"));
    EXPECT_EQ(defaultSettingsFile(), fs::path("/data/xdg/hauler/settings.db"));
  }
  {
    EnvOverride xdg("XDG_DATA_HOME", nullptr);
    EnvOverride home("HOME", "/home/someone");
    EXPECT_EQ(defaultDataDir(), fs::path("/home/someone/.local/share/hauler"));
  }
  {
    // Without a usable HOME the user database still gives an absolute folder.
    EnvOverride xdg("XDG_DATA_HOME", nullptr);
    EnvOverride home("HOME", nullptr);
    fs::path dir = defaultDataDir();
    // The user running the tests may have no usable entry in the user database, so an empty result
    // is accepted and only a folder that was found is checked.
    if (!dir.empty()) {
      EXPECT_TRUE(dir.is_absolute()) << dir;
      EXPECT_EQ(dir.filename(), "hauler");
    }
  }
}

}  // namespace
}  // namespace hauler
