#include "services/save_keys.h"

#include <algorithm>
#include <array>
#include <limits>

namespace hauler {

namespace {

using enum SaveKeyRule::Match;

constexpr std::array kRules{
    // Earned and spent by every copy: each adds its own change.
    SaveKeyRule{Exact, "Cash", MergeRule::AddChange},
    // Unlock progress of the level bands only ever rises.
    SaveKeyRule{Exact, "Levels_no", MergeRule::Highest},
    SaveKeyRule{Exact, "Levels_no1", MergeRule::Highest},
    SaveKeyRule{Exact, "Levels_no2", MergeRule::Highest},
    SaveKeyRule{Exact, "Off_Levels_no", MergeRule::Highest},
    SaveKeyRule{Exact, "Off_Levels_no1", MergeRule::Highest},
    SaveKeyRule{Exact, "Off_Levels_no2", MergeRule::Highest},
    SaveKeyRule{Exact, "Park_Levels_no", MergeRule::Highest},
    SaveKeyRule{Exact, "Park_Levels_no1", MergeRule::Highest},
    // A bought truck ("<truck>IsUnLock", tankers "<truck>IsUnLocks") stays
    // bought: 1 beats the 0 the menu writes for a truck it has not seen.
    SaveKeyRule{Suffix, "IsUnLock", MergeRule::Highest},
    SaveKeyRule{Suffix, "IsUnLocks", MergeRule::Highest},
    // Level records (services/LevelRecords.h): the most stars, the shortest
    // time ("BestTime_..." is written only once a run has a time).
    SaveKeyRule{Prefix, "Stars_", MergeRule::Highest},
    SaveKeyRule{Prefix, "BestTime_", MergeRule::Lowest},
};

bool matches(const SaveKeyRule& r, std::string_view key) {
  switch (r.match) {
    case Exact: return key == r.text;
    case Prefix: return key.starts_with(r.text);
    case Suffix: return key.ends_with(r.text);
  }
  return false;
}

}  // namespace

std::span<const SaveKeyRule> saveKeyRules() { return kRules; }

MergeRule saveMergeRule(std::string_view key) {
  for (const SaveKeyRule& r : kRules)
    if (matches(r, key)) return r.rule;
  return MergeRule::LastWriter;
}

void addToCount(StoredSettings& settings, std::string_view key, std::int64_t amount) {
  const std::int64_t sum = std::int64_t{settings.get(key)} + amount;
  settings.set(key, static_cast<std::int32_t>(std::clamp<std::int64_t>(sum, std::numeric_limits<std::int32_t>::min(),
                                                                       std::numeric_limits<std::int32_t>::max())));
}

}  // namespace hauler
