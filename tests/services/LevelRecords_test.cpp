// Stars and best times: the rating rules at their boundaries, the store
// keeping the most stars and the shortest time, and the totals.

#include "services/LevelRecords.h"

#include <gtest/gtest.h>

#include "engine/memory_store.h"
#include "services/save_keys.h"

namespace hauler {
namespace {

TEST(LevelRecords, CountdownStarsByTheShareLeft) {
  struct Case {
    double left, total;
    std::int32_t stars;
  };
  // Half the countdown left still earns three stars (40 of 80) and a quarter still earns two (20
  // of 80); 39.9 and 19.9 fall just below. Nothing left, a total of 0 and a negative rest all give
  // one star, never none.
  const Case cases[] = {{80, 80, 3},   {40, 80, 3}, {39.9, 80, 2}, {20, 80, 2},
                        {19.9, 80, 1}, {0, 80, 1},  {5, 0, 1},     {-1, 80, 1}};
  for (const Case& c : cases)
    EXPECT_EQ(LevelRecords::starsForCountdown(c.left, c.total), c.stars) << c.left << "/" << c.total;
}

TEST(LevelRecords, ParkingStarsByHits) {
  // Each hit costs a star down to a minimum of one, so five hits rate the same as two.
  const std::pair<std::int32_t, std::int32_t> cases[] = {{0, 3}, {1, 2}, {2, 1}, {5, 1}};
  for (const auto& [hits, stars] : cases) EXPECT_EQ(LevelRecords::starsForHits(hits), stars) << hits;
}

TEST(LevelRecords, KeepsTheMostStarsAndTheShortestTime) {
  MemoryStore store;
  // Seconds go in and whole milliseconds are stored: 41.5 becomes 41500. Stars and time are kept
  // independently, so the runs below can each improve one without the other.
  LevelResult r = LevelRecords::record(store, LevelEnv::City, 12, 2, 41.5);
  EXPECT_EQ(store.get("Stars_City_12"), 2);
  EXPECT_EQ(store.get("BestTime_City_12"), 41500);
  EXPECT_TRUE(r.newBestTime);

  r = LevelRecords::record(store, LevelEnv::City, 12, 1, 30.25);  // fewer stars, faster
  EXPECT_EQ(r.stars, 1);
  EXPECT_EQ(r.bestStars, 2);
  EXPECT_TRUE(r.newBestTime);
  EXPECT_EQ(store.get("Stars_City_12"), 2);
  EXPECT_EQ(store.get("BestTime_City_12"), 30250);

  r = LevelRecords::record(store, LevelEnv::City, 12, 3, 50);  // more stars, slower
  EXPECT_FALSE(r.newBestTime);
  EXPECT_EQ(r.bestTimeMs, 30250);
  EXPECT_EQ(store.get("Stars_City_12"), 3);
  EXPECT_EQ(store.get("BestTime_City_12"), 30250);
  ASSERT_TRUE(LevelRecords::last);
  // The last result holds this run's own 50 s, although the best time stays at 30250 ms.
  EXPECT_EQ(LevelRecords::last->timeMs, 50000);

  // Other environments and levels are separate, and the progress keys untouched.
  EXPECT_EQ(LevelRecords::stars(store, LevelEnv::Offroad, 12), 0);
  // A level without a stored time gives an empty optional, not 0.
  EXPECT_FALSE(LevelRecords::bestTimeMs(store, LevelEnv::City, 13));
  EXPECT_FALSE(store.has("Levels_no"));
}

TEST(LevelRecords, LevelsOutsideTheEnvironmentAreNotRecorded) {
  MemoryStore store;
  // Parking levels run from 0 to 39, so 40 is the first one past the end; 39 below is still
  // recorded.
  LevelRecords::record(store, LevelEnv::Parking, 40, 3, 10);
  LevelRecords::record(store, LevelEnv::City, -1, 3, 10);
  EXPECT_FALSE(store.has("Stars_Parking_40"));
  EXPECT_FALSE(store.has("Stars_City_-1"));
  LevelRecords::record(store, LevelEnv::Parking, 39, 3, 10);
  EXPECT_EQ(store.get("Stars_Parking_39"), 3);
}

TEST(LevelRecords, StoredValuesOutOfRangeReadAsTheirBound) {
  MemoryStore store;
  store.set("Stars_Offroad_3", 7);
  store.set("Stars_Offroad_4", -2);
  // A negative time has no sensible bound to read as, so it counts as no record.
  store.set("BestTime_Offroad_3", -5);
  EXPECT_EQ(LevelRecords::stars(store, LevelEnv::Offroad, 3), 3);
  EXPECT_EQ(LevelRecords::stars(store, LevelEnv::Offroad, 4), 0);
  EXPECT_FALSE(LevelRecords::bestTimeMs(store, LevelEnv::Offroad, 3));
  // The total adds the bounded values: 7 counts as 3 and -2 as 0, which makes 3.
  EXPECT_EQ(LevelRecords::totalStars(store), 3);
}

TEST(LevelRecords, TotalsAndTexts) {
  MemoryStore store;
  store.set("Stars_City_0", 3);
  store.set("Stars_Offroad_59", 2);
  store.set("Stars_Parking_39", 1);
  store.set("Stars_Parking_45", 3);  // no such level
  // 3 + 2 + 1; the stars stored for parking level 45 are left out.
  EXPECT_EQ(LevelRecords::totalStars(store), 6);
  // Three stars for each of 160 levels, so adding levels changes this figure.
  EXPECT_EQ(LevelRecords::maxTotalStars(), 480);
  EXPECT_EQ(LevelRecords::starText(2), "\u2605\u2605\u2606");
  EXPECT_EQ(LevelRecords::starText(0), "\u2606\u2606\u2606");
  // 67250 ms is one minute and 7.25 s.
  EXPECT_EQ(LevelRecords::timeText(67250), "1:07.25");
  // Hundredths are cut off, not rounded; rounding 999 ms would show a full second.
  EXPECT_EQ(LevelRecords::timeText(999), "0:00.99");
}

TEST(LevelRecords, CopiesSavingToOneFolderKeepTheBestRecord) {
  // The keys come from LevelRecords itself, so a changed key format that the merge rules no longer
  // recognise fails here. Stars merge to the highest value and times to the lowest, matching what
  // record keeps.
  EXPECT_EQ(saveMergeRule(LevelRecords::starsKey(LevelEnv::Parking, 7)), MergeRule::Highest);
  EXPECT_EQ(saveMergeRule(LevelRecords::bestTimeKey(LevelEnv::Offroad, 59)), MergeRule::Lowest);
}

}  // namespace
}  // namespace hauler
