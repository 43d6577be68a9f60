/*
 * Turns a finished run into stars and a time, merges them with the stored records and formats both
 * as text. record reads the old values through stars and bestTimeMs before it writes, so its
 * result can tell a new best from a kept one. Reads and writes build their keys with the same two
 * functions, from the environment's name and the level number.
 */
#include "services/LevelRecords.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

namespace hauler {

namespace {

struct EnvInfo {
  std::string_view name;
  std::int32_t levels;
};

// info indexes this by the enum's value, so the rows must keep the order of LevelEnv.
constexpr std::array<EnvInfo, 3> kEnvs{{{"City", 60}, {"Offroad", 60}, {"Parking", 40}}};
constexpr std::array<LevelEnv, 3> kAllEnvs{LevelEnv::City, LevelEnv::Offroad, LevelEnv::Parking};

const EnvInfo& info(LevelEnv env) { return kEnvs[static_cast<std::size_t>(env)]; }

// A longer run than this does not fit the store's integer in milliseconds.
constexpr double kLongestSeconds = 2'000'000;

}  // namespace

std::int32_t LevelRecords::starsForCountdown(double leftSeconds, double totalSeconds) {
  // The negated test also catches a NaN total, which then earns one star like zero or less.
  if (!(totalSeconds > 0)) return 1;
  const double share = leftSeconds / totalSeconds;
  // Both bounds are inclusive: 30 s left of 60 gives 0.5 and three stars, 15 s gives 0.25 and two.
  if (share >= 0.5) return 3;
  if (share >= 0.25) return 2;
  return 1;
}

std::int32_t LevelRecords::starsForHits(std::int32_t hits) { return hits <= 0 ? 3 : hits == 1 ? 2 : 1; }

std::string LevelRecords::starsKey(LevelEnv env, std::int32_t level) {
  return "Stars_" + std::string(info(env).name) + "_" + std::to_string(level);
}

std::string LevelRecords::bestTimeKey(LevelEnv env, std::int32_t level) {
  return "BestTime_" + std::string(info(env).name) + "_" + std::to_string(level);
}

std::int32_t LevelRecords::levelCount(LevelEnv env) { return info(env).levels; }

LevelResult LevelRecords::record(StoredSettings& store, LevelEnv env, std::int32_t level, std::int32_t stars,
                                 double seconds) {
  LevelResult r;
  r.stars = std::clamp(stars, 1, kMaxStars);
  // Clamping comes before the conversion: 2,000,000 s is 2,000,000,000 ms, which still fits 32
  // bits.
  r.timeMs = static_cast<std::int32_t>(std::lround(std::clamp(seconds, 0.0, kLongestSeconds) * 1000));
  r.bestStars = std::max(r.stars, LevelRecords::stars(store, env, level));
  const std::optional<std::int32_t> kept = bestTimeMs(store, env, level);
  // Equalling the kept time is not a new best.
  r.newBestTime = !kept || r.timeMs < *kept;
  r.bestTimeMs = r.newBestTime ? r.timeMs : *kept;
  // Set before the range check, so last also describes a run whose level is not stored.
  last = r;
  if (level < 0 || level >= levelCount(env)) return r;
  store.set(starsKey(env, level), r.bestStars);
  if (r.newBestTime) store.set(bestTimeKey(env, level), r.timeMs);
  return r;
}

std::int32_t LevelRecords::stars(const StoredSettings& store, LevelEnv env, std::int32_t level) {
  return std::clamp(store.get(starsKey(env, level)), 0, kMaxStars);
}

std::optional<std::int32_t> LevelRecords::bestTimeMs(const StoredSettings& store, LevelEnv env, std::int32_t level) {
  const std::string key = bestTimeKey(env, level);
  // A negative time cannot have been run: read as no record.
  if (!store.has(key) || store.get(key) < 0) return std::nullopt;
  return store.get(key);
}

std::int32_t LevelRecords::totalStars(const StoredSettings& store) {
  std::int32_t total = 0;
  for (LevelEnv env : kAllEnvs)
    for (std::int32_t level = 0; level < levelCount(env); ++level) total += stars(store, env, level);
  return total;
}

std::int32_t LevelRecords::maxTotalStars() {
  std::int32_t levels = 0;
  for (const EnvInfo& e : kEnvs) levels += e.levels;
  // 60 + 60 + 40 levels at three stars give 480.
  return levels * kMaxStars;
}

std::string LevelRecords::starText(std::int32_t stars) {
  std::string text;
  for (std::int32_t i = 0; i < kMaxStars; ++i) text += i < stars ? kFilledStar : kHollowStar;
  return text;
}

std::string LevelRecords::timeText(std::int32_t ms) {
  char text[32];
  const std::int32_t minutes = ms / 60000;
  // Digits below a hundredth are cut, not rounded: 67259 ms leaves 7259 / 10 = 725, shown as
  // 1:07.25.
  const std::int32_t hundredths = (ms % 60000) / 10;
  std::snprintf(text, sizeof text, "%d:%02d.%02d", minutes, hundredths / 100, hundredths % 100);
  return text;
}

}  // namespace hauler
