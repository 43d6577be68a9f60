// Reading the levels of an autoplay run: "ENV:LEVELS" and "all".

#include "bot/autoplay_run.h"

#include <gtest/gtest.h>

namespace hauler {
namespace {

using Levels = std::vector<AutoplayLevel>;
// Level texts go through parseAutoplayLevels, which fills a list and, when it refuses, an error
// line. Accepted texts are checked for the exact levels in order, refused ones for the exact
// message and an emptied list. The last test pins which truck a level gets when none is named.
constexpr AutoplayEnv kCity = AutoplayEnv::City;
constexpr AutoplayEnv kParking = AutoplayEnv::Parking;

TEST(AutoplayLevelsTest, ReadsNumbersAndRanges) {
  const struct {
    const char* text;
    Levels levels;
  } cases[] = {
      {"city:7", {{kCity, 7}}},
      {"city:3,7", {{kCity, 3}, {kCity, 7}}},
      {"parking:0-2,39", {{kParking, 0}, {kParking, 1}, {kParking, 2}, {kParking, 39}}},
      {"offroad:59-59", {{AutoplayEnv::Offroad, 59}}},
  };
  for (const auto& c : cases) {
    Levels out;
    std::string error;
    EXPECT_TRUE(parseAutoplayLevels(c.text, out, error)) << c.text << ": " << error;
    EXPECT_EQ(out, c.levels) << c.text;
  }
}

TEST(AutoplayLevelsTest, AllIsEveryLevelOfEveryEnvironment) {
  Levels out;
  std::string error;
  ASSERT_TRUE(parseAutoplayLevels("all", out, error));
  // City, offroad and parking follow each other in that order, so index 60 is the first offroad
  // level and the last entry, index 159, is parking 39.
  ASSERT_EQ(out.size(), 60u + 60u + 40u);
  EXPECT_EQ(out.front(), (AutoplayLevel{kCity, 0}));
  EXPECT_EQ(out[60], (AutoplayLevel{AutoplayEnv::Offroad, 0}));
  EXPECT_EQ(out.back(), (AutoplayLevel{kParking, 39}));
}

// The message depends on how far reading gets: a number too big for 32 bits counts as no number at
// all, while 60 reads well and is then out of range. For 30-40 the message names 40, the level
// that does not exist.
TEST(AutoplayLevelsTest, RefusesWhatIsNotALevelListWithOneLineNamingTheFault) {
  const struct {
    const char* text;
    const char* error;
  } cases[] = {
      {"city", "'city' is not ENV:LEVELS with ENV city, offroad or parking, nor all"},
      {"town:3", "'town:3' is not ENV:LEVELS with ENV city, offroad or parking, nor all"},
      {"city:", "no levels after 'city:'"},
      {"city:3,", "'' is not a level number or a range such as 0-59"},
      {"city:x", "'x' is not a level number or a range such as 0-59"},
      {"city:-3", "'-3' is not a level number or a range such as 0-59"},
      {"city:1-2-3", "'1-2-3' is not a level number or a range such as 0-59"},
      {"city:9-3", "the range '9-3' runs backwards"},
      {"city:60", "level 60 is outside city levels 0-59"},
      {"parking:30-40", "level 40 is outside parking levels 0-39"},
      {"city:99999999999", "'99999999999' is not a level number or a range such as 0-59"},
  };
  for (const auto& c : cases) {
    // Starts with a level in it, so the empty check below proves that a refusal clears the list.
    // "city:3," must also drop the 3 it read before the fault.
    Levels out{{kCity, 1}};
    std::string error;
    EXPECT_FALSE(parseAutoplayLevels(c.text, out, error)) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
    EXPECT_TRUE(out.empty()) << c.text;
  }
}

// The values fit three trucks to a class of twenty levels: 59 / 20 is 2 in whole numbers, and 2 *
// 3 gives truck 6.
TEST(AutoplayLevelsTest, DefaultTruckIsTheFirstOfTheLevelsClass) {
  EXPECT_EQ(defaultTruck(0), 0);
  EXPECT_EQ(defaultTruck(19), 0);
  EXPECT_EQ(defaultTruck(20), 3);
  EXPECT_EQ(defaultTruck(59), 6);
}

}  // namespace
}  // namespace hauler
