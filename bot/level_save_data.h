#pragma once
// Save data for autoplay levels that must not depend on one another (so
// that levels played in any order, or in several processes at once, give
// the same results): every level reads the save data as the run found it,
// its writes are kept apart, and at the end they are applied to the real
// store in level order, each key by its merge rule (services/save_keys.h),
// as a serial run would leave it: earnings add up, progress keeps its best.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/stored_settings.h"

namespace hauler {

class LevelSaveData final : public StoredSettings {
 public:
  using Writes = std::vector<std::pair<std::string, std::int32_t>>;

  explicit LevelSaveData(std::unique_ptr<StoredSettings> base);

  [[nodiscard]] std::int32_t get(std::string_view key) const override;
  void set(std::string_view key, std::int32_t value) override;
  [[nodiscard]] bool has(std::string_view key) const override;
  // Commits what apply() put into the real store.
  bool save() override;
  bool saveBeforeExit() override { return base_->saveBeforeExit(); }
  [[nodiscard]] const std::string& lastError() const override { return base_->lastError(); }

  // What the current level's writes changed a key by: its last write less
  // the value it wrote over first. Other copies' saves that arrive during
  // the level are not in it.
  [[nodiscard]] std::int64_t levelChange(std::string_view key) const;
  // The current level's writes, in key order; the next level starts clean.
  [[nodiscard]] Writes takeWrites();
  // One level's writes onto the real store, merged with what earlier
  // levels' writes left there.
  void apply(const Writes& writes);

 private:
  std::unique_ptr<StoredSettings> base_;
  std::map<std::string, std::int32_t, std::less<>> level_;   // this level's writes
  std::map<std::string, std::int32_t, std::less<>> before_;  // what each first wrote over
  std::map<std::string, std::int32_t, std::less<>> found_;   // what every level read, for keys applied
};

}  // namespace hauler
