#include "engine/sqlite_store.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <limits>
#include <system_error>
#include <utility>

#include "engine/host_os.h"

namespace hauler {

namespace fs = std::filesystem;

namespace {

constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS settings (key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL)";
constexpr const char* kUpsert =
    "INSERT INTO settings (key, value) VALUES (?1, ?2) "
    "ON CONFLICT (key) DO UPDATE SET value = excluded.value";
// A save waits this long for another program holding the file before failing;
// the last save as the game closes, which nothing retries, waits longer (on a
// loaded machine another copy's commit, with its syncs, can take seconds).
constexpr int kBusyTimeoutMs = 1000;
constexpr int kExitBusyTimeoutMs = 15000;
// Keys quoted in messages are cut to this many bytes.
constexpr std::size_t kMaxKeyInMessage = 48;

std::string quoted(const fs::path& path) { return "\"" + path.string() + "\""; }

using host::systemMessage;

// Never follows a symlink in place of the file (see the header).
constexpr int kOpenFlags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW;

// SQLite's message for the last failure on `db`, with the operating system's
// reason when the failure came from the file system.
std::string sqliteError(sqlite3* db, int rc) {
  std::string message = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
  int primary = rc & 0xff;
  if (db != nullptr && (primary == SQLITE_IOERR || primary == SQLITE_CANTOPEN || primary == SQLITE_FULL)) {
    if (int err = sqlite3_system_errno(db); err != 0) message += " (" + systemMessage(err) + ")";
  }
  if (rc == SQLITE_READONLY_DIRECTORY) message += " (its folder is not writable)";
  return message;
}

struct DbHandle {
  sqlite3* db = nullptr;
  DbHandle() = default;
  DbHandle(const DbHandle&) = delete;
  DbHandle& operator=(const DbHandle&) = delete;
  ~DbHandle() { close(); }
  void close() {
    if (db != nullptr) sqlite3_close_v2(db);
    db = nullptr;
  }
  sqlite3* release() { return std::exchange(db, nullptr); }
};

struct Statement {
  sqlite3_stmt* stmt = nullptr;
  Statement() = default;
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  ~Statement() { sqlite3_finalize(stmt); }
  sqlite3_stmt* release() { return std::exchange(stmt, nullptr); }
};

// What reading an existing file found.
enum class ReadKind {
  Store,       // a valid store
  Empty,       // a valid SQLite file with nothing in it
  Bad,         // not a store: must be moved aside
  Busy,        // held by another program for longer than the store waits
  CannotRead,  // could not be read for another reason than its content
};

struct Reading {
  ReadKind kind = ReadKind::CannotRead;
  std::string reason;
  std::map<std::string, std::int32_t, std::less<>> values;
};

Reading failed(sqlite3* db, int rc) {
  Reading r;
  int primary = rc & 0xff;
  r.kind = (primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT) ? ReadKind::Bad
           : (primary == SQLITE_BUSY || primary == SQLITE_LOCKED)  ? ReadKind::Busy
                                                                   : ReadKind::CannotRead;
  r.reason = sqliteError(db, rc);
  return r;
}

Reading bad(std::string reason) {
  Reading r;
  r.kind = ReadKind::Bad;
  r.reason = std::move(reason);
  return r;
}

bool sameIgnoringCase(const char* a, const char* b) {
  return a != nullptr && b != nullptr && sqlite3_stricmp(a, b) == 0;
}

// Checks one column of the settings table: declared type, collation (keys
// are case-sensitive, so only BINARY will do for the key) and key role.
bool columnIs(sqlite3* db, const char* column, const char* type, bool primaryKey) {
  const char* declType = nullptr;
  const char* collation = nullptr;
  int notNull = 0, isPrimaryKey = 0, autoIncrement = 0;
  if (sqlite3_table_column_metadata(db, "main", "settings", column, &declType, &collation, &notNull, &isPrimaryKey,
                                    &autoIncrement) != SQLITE_OK) {
    return false;
  }
  return sameIgnoringCase(declType, type) && sameIgnoringCase(collation, "BINARY") && (isPrimaryKey != 0) == primaryKey;
}

// Reads the whole store from an open file without writing to it.
Reading readStore(sqlite3* db) {
  // The file's own description of its tables; also the first read of it.
  bool anyObject = false;
  bool settingsIsTable = false;
  bool settingsExists = false;
  bool runsCode = false;
  {
    Statement q;
    int rc = sqlite3_prepare_v2(db, "SELECT type, name FROM sqlite_master", -1, &q.stmt, nullptr);
    if (rc != SQLITE_OK) return failed(db, rc);
    while ((rc = sqlite3_step(q.stmt)) == SQLITE_ROW) {
      anyObject = true;
      auto type = reinterpret_cast<const char*>(sqlite3_column_text(q.stmt, 0));
      auto name = reinterpret_cast<const char*>(sqlite3_column_text(q.stmt, 1));
      runsCode = runsCode || sameIgnoringCase(type, "trigger") || sameIgnoringCase(type, "view");
      if (sameIgnoringCase(name, "settings")) {
        settingsExists = true;
        settingsIsTable = sameIgnoringCase(type, "table");
      }
    }
    if (rc != SQLITE_DONE) return failed(db, rc);
  }
  {
    // The full check, not quick_check: only it compares each index with its
    // table, and a save looks keys up through the key's index, so a damaged
    // index would send a save to the wrong row and lose it. It comes before
    // an empty file is taken as a new store too: the new table is written
    // into the file's first page, and damage there would make the next
    // start move the file, and every save in it, aside.
    Statement q;
    int rc = sqlite3_prepare_v2(db, "PRAGMA integrity_check(1)", -1, &q.stmt, nullptr);
    if (rc != SQLITE_OK) return failed(db, rc);
    rc = sqlite3_step(q.stmt);
    if (rc != SQLITE_ROW) return failed(db, rc == SQLITE_DONE ? SQLITE_CORRUPT : rc);
    auto verdict = reinterpret_cast<const char*>(sqlite3_column_text(q.stmt, 0));
    if (verdict == nullptr || std::string_view(verdict) != "ok") {
      return bad(std::string("it is damaged: ") + (verdict != nullptr ? verdict : "no verdict"));
    }
  }

  if (!anyObject) {
    Reading r;
    r.kind = ReadKind::Empty;
    return r;
  }
  if (!settingsExists) return bad("it has no settings table");
  if (!settingsIsTable) return bad("its \"settings\" is not a table");
  if (runsCode) return bad("it holds SQL triggers or views, which the game's own file never has");

  {
    int columns = 0;
    Statement q;
    int rc = sqlite3_prepare_v2(db, "PRAGMA table_info(settings)", -1, &q.stmt, nullptr);
    if (rc != SQLITE_OK) return failed(db, rc);
    while ((rc = sqlite3_step(q.stmt)) == SQLITE_ROW) ++columns;
    if (rc != SQLITE_DONE) return failed(db, rc);
    if (columns != 2 || !columnIs(db, "key", "TEXT", true) || !columnIs(db, "value", "INTEGER", false)) {
      return bad("its settings table does not have exactly the columns key TEXT PRIMARY KEY and value INTEGER");
    }
  }

  Reading r;
  r.kind = ReadKind::Store;
  Statement q;
  int rc = sqlite3_prepare_v2(db, "SELECT key, value FROM settings", -1, &q.stmt, nullptr);
  if (rc != SQLITE_OK) return failed(db, rc);
  while ((rc = sqlite3_step(q.stmt)) == SQLITE_ROW) {
    if (sqlite3_column_type(q.stmt, 0) != SQLITE_TEXT) return bad("one of its keys is not text");
    auto text = reinterpret_cast<const char*>(sqlite3_column_text(q.stmt, 0));
    std::string key(text != nullptr ? text : "", static_cast<std::size_t>(sqlite3_column_bytes(q.stmt, 0)));
    bool isInteger = sqlite3_column_type(q.stmt, 1) == SQLITE_INTEGER;
    sqlite3_int64 value = sqlite3_column_int64(q.stmt, 1);
    if (!isInteger || value < std::numeric_limits<std::int32_t>::min() ||
        value > std::numeric_limits<std::int32_t>::max()) {
      std::string shown = key.size() > kMaxKeyInMessage ? key.substr(0, kMaxKeyInMessage) + "..." : key;
      return bad("the value of \"" + shown + "\" is not a 32-bit integer");
    }
    r.values.insert_or_assign(std::move(key), static_cast<std::int32_t>(value));
  }
  if (rc != SQLITE_DONE) return failed(db, rc);
  return r;
}

// Connection settings for every file the store writes to; see the header for
// why the journal is deleted and synced.
void configure(sqlite3* db, int busyTimeoutMs) {
  sqlite3_extended_result_codes(db, 1);
  sqlite3_busy_timeout(db, busyTimeoutMs);
  // The file comes from outside: do not let its schema run anything unsafe.
  sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
  sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
}

int exec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

void setDurability(sqlite3* db) {
  // Switching a file found in WAL mode needs a writable folder; if that fails
  // WAL with synchronous=EXTRA is just as durable, so the failure is ignored.
  exec(db, "PRAGMA journal_mode=DELETE");
  exec(db, "PRAGMA synchronous=EXTRA");
}

// Creates every missing folder of `dir`, private to the user.
bool makeFolders(const fs::path& dir, std::string& error) {
  std::error_code ec;
  fs::path built;
  for (const fs::path& part : dir) {
    built /= part;
    if (fs::is_directory(built, ec)) continue;
    if (::mkdir(built.c_str(), 0700) == 0) continue;
    int err = errno;
    if (err == EEXIST && fs::is_directory(built, ec)) continue;  // made meanwhile
    error = "the folder " + quoted(built) + " could not be created: " +
            (err == EEXIST ? std::string("a file of that name is in the way") : systemMessage(err));
    return false;
  }
  return true;
}

std::string localTimestamp() {
  std::time_t now = std::time(nullptr);
  std::tm parts{};
  localtime_r(&now, &parts);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &parts);
  return text;
}

bool pathExists(const fs::path& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0;
}

struct MoveResult {
  fs::path movedTo;   // empty when the file itself could not be moved
  std::string error;  // empty when the file and its journals were all moved
};

// Moves an unreadable file, and the journals SQLite keeps beside it, to a new
// name. A journal left behind would be deleted or replayed by the new store.
MoveResult moveAside(const fs::path& file) {
  MoveResult result;
  const std::string base = file.string() + ".unreadable-" + localTimestamp();
  for (int n = 1; n <= 1000; ++n) {
    fs::path target = n == 1 ? fs::path(base) : fs::path(base + "-" + std::to_string(n));
    // A journal name already taken means this name is in use too.
    if (pathExists(target.string() + "-journal") || pathExists(target.string() + "-wal")) continue;
    int err = host::renameNoReplace(file, target);
    if (err == EEXIST) continue;
    if (err != 0) {
      result.error = systemMessage(err);
      return result;
    }
    result.movedTo = target;
    for (const char* suffix : {"-journal", "-wal"}) {
      fs::path journal = file.string() + suffix;
      if (!pathExists(journal)) continue;
      fs::path journalTarget = target.string() + suffix;
      if (int e = host::renameNoReplace(journal, journalTarget); e != 0) {
        result.error = "its journal " + quoted(journal) + " could not be moved: " + systemMessage(e);
        return result;
      }
    }
    return result;
  }
  result.error = "every name for the copy is already taken";
  return result;
}

struct Fresh {
  DbHandle db;
  Statement upsert;
  std::string error;
};

// Opens or creates `file` as an empty store.
void createFresh(const fs::path& file, int busyTimeoutMs, Fresh& out) {
  // Made here rather than by SQLite: private to the user, and a refusal comes
  // with the real reason. An empty file is an empty database to SQLite.
  int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0 && errno != EEXIST) {
    out.error = systemMessage(errno);
    return;
  }
  if (fd >= 0) ::close(fd);
  int rc = sqlite3_open_v2(file.c_str(), &out.db.db, kOpenFlags | SQLITE_OPEN_CREATE, nullptr);
  if (rc == SQLITE_OK) {
    configure(out.db.db, busyTimeoutMs);
    setDurability(out.db.db);
    rc = exec(out.db.db, kCreateTable);
  }
  if (rc == SQLITE_OK) rc = sqlite3_prepare_v2(out.db.db, kUpsert, -1, &out.upsert.stmt, nullptr);
  if (rc != SQLITE_OK) {
    out.error = sqliteError(out.db.db, rc);
    out.db.close();
  }
}

constexpr const char* kNotSaved = "Progress will not be saved while the game runs.";

// Reads every row of the settings table as another copy of the game left it;
// a row that is not a text key with a 32-bit value is left out.
int readRows(sqlite3* db, std::map<std::string, std::int32_t, std::less<>>& out) {
  Statement q;
  int rc = sqlite3_prepare_v2(db, "SELECT key, value FROM settings", -1, &q.stmt, nullptr);
  if (rc != SQLITE_OK) return rc;
  out.clear();
  while ((rc = sqlite3_step(q.stmt)) == SQLITE_ROW) {
    if (sqlite3_column_type(q.stmt, 0) != SQLITE_TEXT || sqlite3_column_type(q.stmt, 1) != SQLITE_INTEGER) continue;
    const sqlite3_int64 value = sqlite3_column_int64(q.stmt, 1);
    if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max()) continue;
    auto text = reinterpret_cast<const char*>(sqlite3_column_text(q.stmt, 0));
    out.insert_or_assign(
        std::string(text != nullptr ? text : "", static_cast<std::size_t>(sqlite3_column_bytes(q.stmt, 0))),
        static_cast<std::int32_t>(value));
  }
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// Changes whenever another connection commits to the file.
bool readDataVersion(sqlite3* db, std::int64_t& out) {
  Statement q;
  if (sqlite3_prepare_v2(db, "PRAGMA data_version", -1, &q.stmt, nullptr) != SQLITE_OK) return false;
  if (sqlite3_step(q.stmt) != SQLITE_ROW) return false;
  out = sqlite3_column_int64(q.stmt, 0);
  return true;
}

const std::int32_t* find(const std::map<std::string, std::int32_t, std::less<>>& values, std::string_view key) {
  auto it = values.find(key);
  return it != values.end() ? &it->second : nullptr;
}

// This copy's write `mine` of a key combined with what the file holds now
// (`stored`), given what this copy last read of it (`seen`); null: absent.
std::int32_t mergeValue(MergeRule rule, const std::int32_t* stored, const std::int32_t* seen, std::int32_t mine) {
  switch (rule) {
    case MergeRule::AddChange: {
      const std::int64_t sum = std::int64_t{stored ? *stored : 0} + mine - (seen ? *seen : 0);
      return static_cast<std::int32_t>(std::clamp<std::int64_t>(sum, std::numeric_limits<std::int32_t>::min(),
                                                                std::numeric_limits<std::int32_t>::max()));
    }
    case MergeRule::Highest: return stored ? std::max(*stored, mine) : mine;
    case MergeRule::Lowest: return stored ? std::min(*stored, mine) : mine;
    case MergeRule::LastWriter: break;
  }
  return mine;
}

// SQLite's unix file layer refuses longer paths with no reason given.
std::string pathTooLong(const fs::path& path) {
  const sqlite3_vfs* vfs = sqlite3_vfs_find(nullptr);
  const std::size_t limit = vfs != nullptr ? static_cast<std::size_t>(vfs->mxPathname) : 512;
  if (path.string().size() < limit) return {};
  return "its path is " + std::to_string(path.string().size()) +
         " characters long, and SQLite opens paths of at most " + std::to_string(limit - 1);
}

}  // namespace

SqliteStore::SqliteStore(fs::path path, MergeRules rules, sqlite3* db, sqlite3_stmt* upsert, Values values,
                         std::string notSavingReason)
    : path_(std::move(path)),
      rules_(rules),
      db_(db),
      upsert_(upsert),
      values_(std::move(values)),
      seen_(values_),
      notSavingReason_(std::move(notSavingReason)) {
  lastError_ = notSavingReason_;
  if (db_ != nullptr) readDataVersion(db_, dataVersion_);
}

SqliteStore::~SqliteStore() {
  sqlite3_finalize(upsert_);
  if (db_ != nullptr) sqlite3_close_v2(db_);
}

SqliteStore::Opened SqliteStore::open(const fs::path& file, MergeRules rules) {
  return openWith(file, rules, kBusyTimeoutMs);
}

SqliteStore::Opened SqliteStore::openWith(const fs::path& file, MergeRules rules, int busyTimeoutMs) {
  Opened out;
  std::error_code ec;
  // An absolute name also keeps SQLite from reading "file:..." as a URI.
  fs::path path = fs::absolute(file, ec);
  if (ec) path = file;
  const std::string shown = quoted(path);

  auto notSaving = [&](std::string message, Values values = {}, OpenOutcome outcome = OpenOutcome::NotSaving) {
    out.outcome = outcome;
    std::string reason = "Settings are not being saved: " + message;
    if (outcome != OpenOutcome::Waiting) out.message = std::move(message);
    out.store.reset(new SqliteStore(path, rules, nullptr, nullptr, std::move(values), std::move(reason)));
    return std::move(out);
  };
  auto started = [&](Fresh& fresh, OpenOutcome outcome, Values values = {}) {
    out.outcome = outcome;
    out.store.reset(new SqliteStore(path, rules, fresh.db.release(), fresh.upsert.release(), std::move(values), {}));
    return std::move(out);
  };

  if (std::string tooLong = pathTooLong(path); !tooLong.empty())
    return notSaving("The settings file " + shown + " cannot be used because " + tooLong + ". " + kNotSaved);

  if (fs::path parent = path.parent_path(); !parent.empty()) {
    std::string error;
    if (!makeFolders(parent, error)) {
      return notSaving("The settings file " + shown + " cannot be used because " + error + ". " + kNotSaved);
    }
  }

  if (!pathExists(path)) {
    Fresh fresh;
    createFresh(path, busyTimeoutMs, fresh);
    if (!fresh.error.empty()) {
      return notSaving("A new settings file could not be created at " + shown + ": " + fresh.error + ". " + kNotSaved);
    }
    return started(fresh, OpenOutcome::Created);
  }

  Reading reading;
  if (host::isSymlink(path) || host::isSymlink(path.string() + "-journal") || host::isSymlink(path.string() + "-wal")) {
    reading = bad("it, or a journal beside it, is a symlink and not the game's own file");
  } else {
    Fresh existing;
    int rc = sqlite3_open_v2(path.c_str(), &existing.db.db, kOpenFlags, nullptr);
    if (rc != SQLITE_OK) {
      reading = failed(existing.db.db, rc);
      if (reading.kind != ReadKind::Busy) reading.kind = ReadKind::CannotRead;
    } else {
      configure(existing.db.db, busyTimeoutMs);
      reading = readStore(existing.db.db);
    }
    if (reading.kind == ReadKind::Store || reading.kind == ReadKind::Empty) {
      setDurability(existing.db.db);
      rc = SQLITE_OK;
      if (reading.kind == ReadKind::Empty) rc = exec(existing.db.db, kCreateTable);
      if (rc == SQLITE_OK) rc = sqlite3_prepare_v2(existing.db.db, kUpsert, -1, &existing.upsert.stmt, nullptr);
      if (rc != SQLITE_OK) {
        return notSaving("The settings file " + shown +
                             " was read but cannot be written: " + sqliteError(existing.db.db, rc) + ". " + kNotSaved,
                         std::move(reading.values));
      }
      return started(existing, reading.kind == ReadKind::Store ? OpenOutcome::Loaded : OpenOutcome::Created,
                     std::move(reading.values));
    }
  }  // the unusable file is closed here, before it is moved

  if (reading.kind == ReadKind::Busy) {
    return notSaving("the settings file " + shown + " is held by another program (" + reading.reason + ")", {},
                     OpenOutcome::Waiting);
  }
  if (reading.kind == ReadKind::CannotRead) {
    return notSaving("The settings file " + shown + " could not be opened (" + reading.reason +
                     "). It has been left as it is. " + kNotSaved);
  }

  const std::string what = "The settings file " + shown + " could not be read (" + reading.reason + ")";
  MoveResult moved = moveAside(path);
  out.movedTo = moved.movedTo;
  if (moved.movedTo.empty()) {
    return notSaving(what + " and could not be moved aside (" + moved.error + "). It has been left as it is. " +
                     kNotSaved);
  }
  const std::string keptAs = "It has been kept as " + quoted(moved.movedTo);
  if (!moved.error.empty()) {
    return notSaving(what + ". " + keptAs + ", but " + moved.error + ". " + kNotSaved);
  }
  Fresh fresh;
  createFresh(path, busyTimeoutMs, fresh);
  if (!fresh.error.empty()) {
    return notSaving(what + ". " + keptAs + ", but a new settings file could not be created: " + fresh.error + ". " +
                     kNotSaved);
  }
  out.message = what + ". " + keptAs + " and a new settings file has been started.";
  return started(fresh, OpenOutcome::MovedAside);
}

MergeRule SqliteStore::ruleOf(std::string_view key) const {
  return rules_ != nullptr ? rules_(key) : MergeRule::LastWriter;
}

std::int32_t SqliteStore::get(std::string_view key) const {
  auto it = values_.find(key);
  return it != values_.end() ? it->second : 0;
}

void SqliteStore::set(std::string_view key, std::int32_t value) {
  for (Values* map : {&values_, &pending_}) {
    if (auto it = map->find(key); it != map->end()) {
      it->second = value;
    } else {
      map->emplace(std::string(key), value);
    }
  }
}

bool SqliteStore::has(std::string_view key) const { return values_.find(key) != values_.end(); }

void SqliteStore::rebase(Values file) {
  for (auto& [key, mine] : pending_) mine = mergeValue(ruleOf(key), find(file, key), find(seen_, key), mine);
  seen_ = file;
  values_ = std::move(file);
  for (const auto& [key, mine] : pending_) values_.insert_or_assign(key, mine);
}

bool SqliteStore::reopen(int busyTimeoutMs) {
  Opened opened = openWith(path_, rules_, busyTimeoutMs);
  SqliteStore& other = *opened.store;
  if (other.db_ == nullptr) {
    notSavingReason_ = other.notSavingReason_;
    return false;
  }
  db_ = std::exchange(other.db_, nullptr);
  upsert_ = std::exchange(other.upsert_, nullptr);
  dataVersion_ = other.dataVersion_;
  notSavingReason_.clear();
  // What this copy read before (if anything) is the base of its pending
  // writes; a key it never read merges as one the file did not hold.
  rebase(std::move(other.values_));
  return true;
}

bool SqliteStore::save() { return commit(kBusyTimeoutMs); }

bool SqliteStore::saveBeforeExit() { return commit(kExitBusyTimeoutMs); }

bool SqliteStore::commit(int busyTimeoutMs) {
  if (db_ == nullptr && !reopen(busyTimeoutMs)) {
    lastError_ = notSavingReason_;
    saveFailed_ = true;
    return false;
  }
  if (pending_.empty()) {
    lastError_.clear();
    saveFailed_ = false;
    return true;
  }

  sqlite3_busy_timeout(db_, busyTimeoutMs);
  int rc = exec(db_, "BEGIN IMMEDIATE");
  // What the file holds now, with the merged writes on top, is what reads
  // see after the commit.
  Values file;
  if (rc == SQLITE_OK) rc = readRows(db_, file);
  for (auto it = pending_.begin(); rc == SQLITE_OK && it != pending_.end(); ++it) {
    const std::string& key = it->first;
    const std::int32_t value = mergeValue(ruleOf(key), find(file, key), find(seen_, key), it->second);
    file.insert_or_assign(key, value);
    sqlite3_reset(upsert_);
    rc = sqlite3_bind_text64(upsert_, 1, key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8);
    if (rc == SQLITE_OK) rc = sqlite3_bind_int(upsert_, 2, value);
    if (rc == SQLITE_OK) {
      rc = sqlite3_step(upsert_);
      if (rc == SQLITE_DONE) rc = SQLITE_OK;
    }
  }
  if (rc == SQLITE_OK) rc = exec(db_, "COMMIT");

  if (rc != SQLITE_OK) {
    lastError_ = "Could not save settings to " + quoted(path_) + ": " + sqliteError(db_, rc);
  }
  sqlite3_reset(upsert_);
  sqlite3_clear_bindings(upsert_);
  sqlite3_busy_timeout(db_, kBusyTimeoutMs);
  if (rc != SQLITE_OK) {
    // A failed COMMIT may leave the transaction open; nothing of it is kept.
    if (sqlite3_get_autocommit(db_) == 0) exec(db_, "ROLLBACK");
    saveFailed_ = true;
    return false;
  }
  pending_.clear();
  seen_ = file;
  values_ = std::move(file);
  readDataVersion(db_, dataVersion_);
  lastError_.clear();
  saveFailed_ = false;
  return true;
}

void SqliteStore::pollAt(Clock::time_point now) {
  if (now < nextPoll_) return;
  nextPoll_ = now + kPollInterval;
  if (db_ == nullptr || saveFailed_) {
    if (now < nextRetry_) return;
    nextRetry_ = now + kRetryInterval;
    // Only a save the game asked for is retried; an open alone commits nothing.
    if (saveFailed_)
      commit(0);
    else
      reopen(0);
    return;
  }
  std::int64_t version = 0;
  sqlite3_busy_timeout(db_, 0);
  if (readDataVersion(db_, version) && version != dataVersion_) {
    Values file;
    if (readRows(db_, file) == SQLITE_OK) {
      dataVersion_ = version;
      rebase(std::move(file));
    }
  }
  sqlite3_busy_timeout(db_, kBusyTimeoutMs);
}

}  // namespace hauler
