/*
 * Keeps settings in two maps: a read looks at pending writes first, then at saved values, and
 * falls back to 0. A successful save folds the pending map into the saved one, while a simulated
 * restart just drops it. Scripted failures stop a save before either map changes.
 */
#include "engine/memory_store.h"

#include <utility>

namespace hauler {

MemoryStore::MemoryStore(Values saved) : saved_(std::move(saved)) {}

std::int32_t MemoryStore::get(std::string_view key) const {
  if (auto it = pending_.find(key); it != pending_.end()) return it->second;
  if (auto it = saved_.find(key); it != saved_.end()) return it->second;
  return 0;
}

void MemoryStore::set(std::string_view key, std::int32_t value) {
  // A std::string is built only for a new key; the transparent comparator lets find() take the
  // view as it is.
  if (auto it = pending_.find(key); it != pending_.end()) {
    it->second = value;
  } else {
    pending_.emplace(std::string(key), value);
  }
}

bool MemoryStore::has(std::string_view key) const {
  return pending_.find(key) != pending_.end() || saved_.find(key) != saved_.end();
}

bool MemoryStore::save() {
  if (failuresLeft_ > 0) {
    --failuresLeft_;
    lastError_ = failureMessage_;
    return false;
  }
  for (auto& [key, value] : pending_) saved_.insert_or_assign(key, value);
  pending_.clear();
  lastError_.clear();
  ++saveCount_;
  return true;
}

void MemoryStore::failNextSaves(int count, std::string message) {
  failuresLeft_ = count > 0 ? count : 0;
  failureMessage_ = std::move(message);
}

void MemoryStore::simulateRestart() { pending_.clear(); }

}  // namespace hauler
