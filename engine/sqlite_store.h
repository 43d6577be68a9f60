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
// - When the file exists but cannot be opened for another reason (no
//   permission, locked, a folder in its place, an I/O error), or when the bad
//   file cannot be moved aside, or the folder or a new file cannot be
//   created, the file is left exactly as it is and the store runs without
//   saving: it works in memory, and every save() returns false with a message
//   saying why.
// In every case open() returns a working store; its message, when not empty,
// is meant for the player.
//
// A save that fails (disk full, read-only folder, file locked by another
// program) returns false, keeps the writes pending for the next save, leaves
// what was saved before intact, and sets lastError() to a message naming the
// file.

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
    NotSaving,   // the store works in memory only; every save fails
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

  [[nodiscard]] static Opened open(const std::filesystem::path& file);

  ~SqliteStore() override;
  SqliteStore(const SqliteStore&) = delete;
  SqliteStore& operator=(const SqliteStore&) = delete;

  [[nodiscard]] std::int32_t get(std::string_view key) const override;
  void set(std::string_view key, std::int32_t value) override;
  [[nodiscard]] bool has(std::string_view key) const override;
  bool save() override;
  // The message of the last failed save; empty after a save that succeeded.
  // A store that runs without saving holds its reason from the start.
  [[nodiscard]] const std::string& lastError() const override { return lastError_; }

  [[nodiscard]] const std::filesystem::path& path() const { return path_; }
  // False when the store runs in memory only.
  [[nodiscard]] bool savesToFile() const { return db_ != nullptr; }
  [[nodiscard]] bool hasPendingWrites() const { return !pending_.empty(); }

 private:
  using Values = std::map<std::string, std::int32_t, std::less<>>;

  SqliteStore(std::filesystem::path path, sqlite3* db, sqlite3_stmt* upsert, Values values,
              std::string notSavingReason);

  std::filesystem::path path_;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* upsert_ = nullptr;
  Values values_;   // what reads see: saved values with pending writes on top
  Values pending_;  // written since the last successful save
  std::string notSavingReason_;
  std::string lastError_;
};

}  // namespace hauler
