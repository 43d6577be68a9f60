#pragma once
// The persistent store of named 32-bit signed integers that outlives the
// process: the player's cash, bought trucks, unlock progress and one-shot
// flags. Writes are held in memory until save() commits them all at once.
//
// Several copies of the game may play on one save folder at once (two
// windows, a folder synced between machines, autoplay runs). A save then
// merges each written key with what the others committed, by what the key
// means (a MergeRule per key), instead of overwriting their progress.

#include <cstdint>
#include <string>
#include <string_view>

namespace hauler {

// How a save combines this copy's write of a key with the value another
// copy of the game committed since this one last read the key.
enum class MergeRule {
  LastWriter,  // this write replaces the stored value
  AddChange,   // the stored value plus this copy's net change since it read
               // the key (earnings and spending both), held within 32 bits
  Highest,     // the higher of the stored value and this write
  Lowest,      // the lower; a key the file does not hold yet takes this write
};

// The rule of each key; null means LastWriter for every key.
using MergeRules = MergeRule (*)(std::string_view key);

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
  // The run's last save, as the game closes: nothing retries it later, so a
  // store that can wait for another copy of the game to finish its own save
  // waits longer here than a save during play would.
  virtual bool saveBeforeExit() { return save(); }
  [[nodiscard]] virtual const std::string& lastError() const = 0;
  // Called once a frame by the run loop. A store backed by a file uses it to
  // retry, on a timer, an open or a save that failed, and to take in what
  // other copies of the game committed. It never waits.
  virtual void poll() {}
};

}  // namespace hauler
