#pragma once
// The persistent store of named 32-bit signed integers that outlives the
// process: the player's cash, bought trucks, unlock progress and one-shot
// flags. Writes are held in memory until save() commits them all at once.

#include <cstdint>
#include <string>
#include <string_view>

namespace hauler {

class StoredSettings {
 public:
  virtual ~StoredSettings() = default;

  // The stored value, or 0 when the key was never written.
  [[nodiscard]] virtual std::int32_t get(std::string_view key) const = 0;
  virtual void set(std::string_view key, std::int32_t value) = 0;
  // Tells a key that was never written apart from one holding 0.
  [[nodiscard]] virtual bool has(std::string_view key) const = 0;
  // Makes every write since the last save permanent, all or nothing. On
  // failure the writes stay pending (a later save retries them), the values
  // saved before are intact, and lastError() says what went wrong.
  virtual bool save() = 0;
  [[nodiscard]] virtual const std::string& lastError() const = 0;
};

}  // namespace hauler
