#pragma once
// What the game's stored keys mean when several copies of the game save to
// one folder, and how counters grow.
//
// Every key has a merge rule (platform/stored_settings.h); a key no row
// names is taken as a setting or one-shot flag, where the last writer wins.
// A new key that counts, only grows, or keeps a best value needs its row in
// kRules (save_keys.cpp): stars a level earned by Highest, a best
// time by Lowest (written only once there is a time: a 0 written as "none"
// would stay the best), option settings need none.

#include <cstdint>
#include <span>
#include <string_view>

#include "platform/stored_settings.h"

namespace hauler {

struct SaveKeyRule {
  enum class Match { Exact, Prefix, Suffix };
  Match match;
  std::string_view text;
  MergeRule rule;
};

// The table, first match wins.
[[nodiscard]] std::span<const SaveKeyRule> saveKeyRules();

// The rule of one key (a MergeRules function for the store).
[[nodiscard]] MergeRule saveMergeRule(std::string_view key);

// Adds `amount` (negative to spend) to a counting key such as "Cash",
// holding the result within the 32-bit range instead of wrapping.
void addToCount(StoredSettings& settings, std::string_view key, std::int64_t amount);

}  // namespace hauler
