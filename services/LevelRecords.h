#pragma once
// Stars and best times of completed levels, the game's own records beside
// the progress keys (which keep their meaning). A completed level earns one
// to three stars: by the countdown left at the finish in the city and
// offroad (three with at least half left, two with at least a quarter, one
// otherwise), by obstacle hits in parking (three with none, two with one,
// one with more). The store keeps the most stars ever earned and the
// shortest time, in milliseconds of game time:
//   "Stars_City_12", "BestTime_City_12"   (also Offroad and Parking).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/stored_settings.h"

namespace hauler {

enum class LevelEnv { City, Offroad, Parking };

inline constexpr std::int32_t kMaxStars = 3;
inline constexpr std::string_view kFilledStar = "\u2605", kHollowStar = "\u2606";

// The result of one completion against the records kept before it.
struct LevelResult {
  std::int32_t stars = 0;       // earned by this run
  std::int32_t bestStars = 0;   // kept, this run included
  std::int32_t timeMs = 0;      // this run's time
  std::int32_t bestTimeMs = 0;  // kept, this run included
  bool newBestTime = false;     // this run set the kept time
};

class LevelRecords {
 public:
  [[nodiscard]] static std::int32_t starsForCountdown(double leftSeconds, double totalSeconds);
  [[nodiscard]] static std::int32_t starsForHits(std::int32_t hits);

  [[nodiscard]] static std::string starsKey(LevelEnv env, std::int32_t level);
  [[nodiscard]] static std::string bestTimeKey(LevelEnv env, std::int32_t level);
  // The number of levels of an environment: 60, or 40 in parking.
  [[nodiscard]] static std::int32_t levelCount(LevelEnv env);

  // Keeps the better of the stored and this run's stars and time (no save:
  // the completion panel's unlock writer saves). Levels outside the
  // environment's range are not recorded.
  static LevelResult record(StoredSettings& store, LevelEnv env, std::int32_t level, std::int32_t stars,
                            double seconds);

  // Stored stars of a level, 0 to 3 (0: never completed; a stored value out
  // of range is read as its nearest bound).
  [[nodiscard]] static std::int32_t stars(const StoredSettings& store, LevelEnv env, std::int32_t level);
  [[nodiscard]] static std::optional<std::int32_t> bestTimeMs(const StoredSettings& store, LevelEnv env,
                                                              std::int32_t level);
  // Every level of every environment.
  [[nodiscard]] static std::int32_t totalStars(const StoredSettings& store);
  [[nodiscard]] static std::int32_t maxTotalStars();

  // "★★☆": earned stars filled, the rest hollow.
  [[nodiscard]] static std::string starText(std::int32_t stars);
  // "1:07.25" from milliseconds.
  [[nodiscard]] static std::string timeText(std::int32_t ms);

  // The last completion of this process, for the completion panel.
  static inline std::optional<LevelResult> last;
};

}  // namespace hauler
