/*
 * Overlays one level's writes on a base store: reads prefer the overlay, and set leaves the base
 * alone. takeWrites hands over the overlay and empties it. apply later merges such batches into
 * the base, in level order so that last-writer keys end with the latest level's value.
 */
#include "bot/level_save_data.h"

#include <algorithm>

#include "services/save_keys.h"

namespace hauler {

LevelSaveData::LevelSaveData(std::unique_ptr<StoredSettings> base) : base_(std::move(base)) {}

std::int32_t LevelSaveData::get(std::string_view key) const {
  if (auto it = level_.find(key); it != level_.end()) return it->second;
  return base_->get(key);
}

void LevelSaveData::set(std::string_view key, std::int32_t value) {
  // Only a key's first write records the base value; levelChange relies on before_ holding every
  // key in level_.
  if (!level_.contains(key)) before_.insert_or_assign(std::string(key), base_->get(key));
  level_.insert_or_assign(std::string(key), value);
}

std::int64_t LevelSaveData::levelChange(std::string_view key) const {
  const auto written = level_.find(key);
  if (written == level_.end()) return 0;
  return std::int64_t{written->second} - before_.find(key)->second;
}

bool LevelSaveData::has(std::string_view key) const { return level_.count(key) > 0 || base_->has(key); }

bool LevelSaveData::save() { return base_->save(); }

LevelSaveData::Writes LevelSaveData::takeWrites() {
  Writes out(level_.begin(), level_.end());
  level_.clear();
  before_.clear();
  return out;
}

void LevelSaveData::apply(const Writes& writes) {
  for (const auto& [key, value] : writes) {
    // What every level read: the value before any level's writes landed.
    const auto [at, first] = found_.emplace(key, base_->get(key));
    const bool hadKey = !first || base_->has(key);
    const std::int32_t read = at->second;
    const std::int32_t current = base_->get(key);
    switch (saveMergeRule(key)) {
      case MergeRule::LastWriter: base_->set(key, value); break;
      // With 100 read by both, levels ending at 150 and 130 contribute 50 and 30, not their
      // totals.
      case MergeRule::AddChange: addToCount(*base_, key, std::int64_t{value} - read); break;
      case MergeRule::Highest: base_->set(key, std::max(current, value)); break;
      // An absent key takes the value outright, so whatever get returns for it cannot win the
      // minimum.
      case MergeRule::Lowest: base_->set(key, hadKey ? std::min(current, value) : value); break;
    }
  }
}

}  // namespace hauler
