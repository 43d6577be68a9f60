#pragma once
// A settings store that lives in memory only, for tests. It keeps the same
// rules as the file-backed store: writes stay pending until save(), a save
// commits all of them or none, and a failed save keeps them pending. Tests
// can make saves fail, see what was committed, and simulate a restart.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "platform/stored_settings.h"

namespace hauler {

class MemoryStore final : public StoredSettings {
 public:
  using Values = std::map<std::string, std::int32_t, std::less<>>;

  MemoryStore() = default;
  // Starts with these values already saved, as if loaded from a file.
  explicit MemoryStore(Values saved);

  [[nodiscard]] std::int32_t get(std::string_view key) const override;
  void set(std::string_view key, std::int32_t value) override;
  [[nodiscard]] bool has(std::string_view key) const override;
  bool save() override;
  // The message of the last failed save; empty after a save that succeeded.
  [[nodiscard]] const std::string& lastError() const override { return lastError_; }

  // The next `count` calls to save() fail with `message` (a disk-full
  // stand-in) and change nothing saved; later calls succeed again. A count
  // of 0 or less cancels failures still to come.
  void failNextSaves(int count, std::string message = "simulated save failure");

  // What a restart would find: the values as of the last successful save.
  [[nodiscard]] const Values& savedValues() const { return saved_; }
  [[nodiscard]] bool hasPendingWrites() const { return !pending_.empty(); }
  // Successful calls to save(), including those with nothing pending.
  [[nodiscard]] int saveCount() const { return saveCount_; }
  // Drops the pending writes, as a kill and restart of the game would.
  void simulateRestart();

 private:
  Values saved_;
  Values pending_;
  std::string lastError_;
  std::string failureMessage_;
  int failuresLeft_ = 0;
  int saveCount_ = 0;
};

}  // namespace hauler
