#pragma once
// The settings store kept in an SQLite file: one table
//   settings(key TEXT PRIMARY KEY, value INTEGER)
// read whole into memory when the file is opened. get() and has() answer from
// memory; set() only records a pending write; save() writes every pending
// value in one transaction. Keys reach SQL only as bound parameters.
//
// Durability. The file uses the rollback journal (journal_mode=DELETE), so at
// rest it is a single self-contained file and can still be read from a
// read-only folder. synchronous=EXTRA is FULL plus a sync of the folder after
// the journal is deleted: without it, a power cut right after a commit could
// bring the journal back and roll the commit back on the next start. Once
// save() has returned true, neither a kill nor a power cut loses the save; a
// kill during a save leaves either the old or the new save whole.
//
// Opening, and what happens to a file that cannot be used:
// - Missing folders on the way to the file are created (mode 0700).
// - No file: a new, empty store is created.
// - A file holding a valid store is loaded. A valid SQLite file with no
//   tables at all (one whose creation was interrupted) is taken as empty.
// - A file that is not a store (not an SQLite file, damaged or truncated, no
//   settings table, wrong columns, a key that is not text or a value that is
//   not a 32-bit integer) is never written to or deleted. It is renamed,
//   together with any journal beside it, to
//   "<name>.unreadable-YYYYMMDD-HHMMSS" (local time; "-2", "-3", ... is added
//   when that name is taken, and an existing file is never replaced), and a
//   new, empty store is started. The message says what was wrong and where
//   the old file now is.
//   A file that holds SQL triggers or views is not the store's own either
//   (the game never makes them, and a trigger would run on every save); nor
//   is a settings.db, or a journal beside it, that is a symlink: the store is
//   never written through a link to somewhere else. Both are moved aside
//   like a damaged file (a link is moved itself, never what it points to).
// - A path longer than SQLite can open is refused before anything is made,
//   with that reason.
// - When the file is held by another program for longer than the store
//   waits (1 s), the store starts in memory and says nothing: it opens the
//   file at the next save, or on poll()'s timer, and then merges what the
//   game wrote meanwhile into what the file holds.
// - When the file exists but cannot be opened for another reason (no
//   permission, a folder in its place, an I/O error), or when the bad file
//   cannot be moved aside, or the folder or a new file cannot be created,
//   the file is left exactly as it is and the store runs without saving: it
//   works in memory, every save() that still cannot open the file returns
//   false with a message saying why, and it keeps trying (at each save and
//   on the timer).
// In every case open() returns a working store; its message, when not empty,
// is meant for the player.
//
// A save that fails (disk full, read-only folder, file locked by another
// program) returns false, keeps the writes pending for the next save, leaves
// what was saved before intact, and sets lastError() to a message naming the
// file; poll() retries it on a timer, and the next save that succeeds
// carries every pending write.
//
// Several copies of the game on one file. Each save merges, inside its
// transaction, every pending key with the value the file holds at that
// moment, by the key's MergeRule: a counter such as cash gets this copy's
// net change since it last read the key, progress the highest value, and so
// on (platform/stored_settings.h). After the save, and whenever poll() finds
// that another copy committed, reads see the file's values with this copy's
// pending writes merged on top.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/stored_settings.h"

struct sqlite3;
struct sqlite3_stmt;

namespace hauler {

class SqliteStore final : public StoredSettings {
 public:
  enum class OpenOutcome {
    Loaded,      // an existing store was read
    Created,     // there was no store yet; a new one was started
    MovedAside,  // an unreadable file was moved aside; a new store was started
    Waiting,     // the file is held by another program: in memory for now,
                 // opened at the next save or on the timer; no message
    NotSaving,   // the store works in memory; saves fail until it can open
  };

  struct Opened {
    std::unique_ptr<SqliteStore> store;  // never null
    OpenOutcome outcome = OpenOutcome::NotSaving;
    // For the player; empty for Loaded and Created.
    std::string message;
    // Where an unreadable file was moved to (MovedAside, or NotSaving when the
    // new store could not be created after the move); empty otherwise.
    std::filesystem::path movedTo;
  };

  // `rules` says how each key merges with other copies' saves; null: the
  // last writer wins for every key.
  [[nodiscard]] static Opened open(const std::filesystem::path& file, MergeRules rules = nullptr);

  ~SqliteStore() override;
  SqliteStore(const SqliteStore&) = delete;
  SqliteStore& operator=(const SqliteStore&) = delete;

  [[nodiscard]] std::int32_t get(std::string_view key) const override;
  void set(std::string_view key, std::int32_t value) override;
  [[nodiscard]] bool has(std::string_view key) const override;
  bool save() override;
  bool saveBeforeExit() override;
  // The message of the last failed save; empty after a save that succeeded.
  // A store that runs without saving holds its reason from the start.
  [[nodiscard]] const std::string& lastError() const override { return lastError_; }
  void poll() override { pollAt(Clock::now()); }

  using Clock = std::chrono::steady_clock;
  // poll() at a given moment: at most every kPollInterval it checks whether
  // another copy committed and reads the file again if so; at most every
  // kRetryInterval it retries opening the file, or a save that failed. It
  // never waits on a lock.
  void pollAt(Clock::time_point now);
  static constexpr Clock::duration kPollInterval = std::chrono::milliseconds(500);
  static constexpr Clock::duration kRetryInterval = std::chrono::seconds(2);

  [[nodiscard]] const std::filesystem::path& path() const { return path_; }
  // False when the store runs in memory only.
  [[nodiscard]] bool savesToFile() const { return db_ != nullptr; }
  [[nodiscard]] bool hasPendingWrites() const { return !pending_.empty(); }

 private:
  using Values = std::map<std::string, std::int32_t, std::less<>>;

  SqliteStore(std::filesystem::path path, MergeRules rules, sqlite3* db, sqlite3_stmt* upsert, Values values,
              std::string notSavingReason);
  [[nodiscard]] static Opened openWith(const std::filesystem::path& file, MergeRules rules, int busyTimeoutMs);
  bool commit(int busyTimeoutMs);
  bool reopen(int busyTimeoutMs);
  // Takes `file` as what the file holds now: pending writes are merged onto
  // it and become the new base of later merges.
  void rebase(Values file);
  [[nodiscard]] MergeRule ruleOf(std::string_view key) const;

  std::filesystem::path path_;
  MergeRules rules_ = nullptr;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* upsert_ = nullptr;
  Values values_;   // what reads see: the file's values with pending writes on top
  Values seen_;     // the file's values as this copy last read them
  Values pending_;  // written since the last successful save
  std::string notSavingReason_;
  std::string lastError_;
  bool saveFailed_ = false;  // the last save failed: poll() retries it
  std::int64_t dataVersion_ = -1;
  Clock::time_point nextPoll_{};
  Clock::time_point nextRetry_{};
};

}  // namespace hauler
