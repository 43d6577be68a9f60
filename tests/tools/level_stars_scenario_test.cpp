// Stars and best times in the game's own scenes: a level the autopilot
// completes leaves its stars and time in the store, and the menu shows them
// on the level buttons and as a total.

#include <gtest/gtest.h>

#include <cmath>

#include "bot/autoplay_run.h"
#include "engine/bullet_physics.h"
#include "missions/GameManager.h"
#include "platform/ui.h"
#include "services/LevelRecords.h"
#include "tests/support/test_runtime.h"

namespace hauler {
namespace {

const std::filesystem::path kContent = HAULER_CONTENT_DIR;

std::unique_ptr<Runtime> gameRuntime() {
  RuntimeOptions o = test::gameOptions();
  o.physics = std::make_unique<BulletPhysics>();
  auto rt = std::make_unique<Runtime>(std::move(o));
  std::string error;
  if (!rt->scenes().loadBuildList(kContent / "build.json", error)) ADD_FAILURE() << error;
  return rt;
}

TEST(LevelStarsScenario, ACompletedLevelKeepsItsStarsAndTime) {
  struct Case {
    AutoplayLevel level;
    const char* starsKey;
    const char* timeKey;
  };
  const Case cases[] = {{{AutoplayEnv::City, 0}, "Stars_City_0", "BestTime_City_0"},
                        {{AutoplayEnv::Parking, 0}, "Stars_Parking_0", "BestTime_Parking_0"}};
  for (const Case& c : cases) {
    const std::unique_ptr<Runtime> rt = gameRuntime();
    const AutoplayResult r = autoplayLevel(
        rt->world(), [&] { rt->step(); }, c.level, 0);
    ASSERT_EQ(r.outcome, AutoplayOutcome::Completed) << c.starsKey << ": " << r.why;
    const std::int32_t expected = c.level.env == AutoplayEnv::Parking
                                      ? LevelRecords::starsForHits(r.hits)
                                      : LevelRecords::starsForCountdown(r.countdown - r.seconds, r.countdown);
    EXPECT_EQ(rt->settings().get(c.starsKey), expected) << c.starsKey;
    // The completion panel shows them.
    const SceneObject* stars = rt->world().findNamed("Stars");
    const SceneObject* time = rt->world().findNamed("BestTime");
    ASSERT_TRUE(stars && time) << c.starsKey;
    EXPECT_EQ(stars->get<TextLabel>()->text, LevelRecords::starText(expected));
    EXPECT_EQ(time->get<TextLabel>()->text.rfind("New best time: ", 0), 0u) << time->get<TextLabel>()->text;

    const std::int32_t ms = rt->settings().get(c.timeKey);
    if (GameManager* city = GameManager::instance.get()) {
      // The countdown's time to the finish; the closing scene after it does not count.
      EXPECT_EQ(ms, std::lround((r.countdown - city->m_leftTime) * 1000)) << c.timeKey;
      EXPECT_LT(ms, r.seconds * 1000);
    } else {
      // From the level's first frame to its completion, finish pause included.
      EXPECT_GT(ms, 0) << c.timeKey;
      EXPECT_NEAR(ms / 1000.0, r.seconds, 1.0) << c.timeKey;
    }
  }
}

TEST(LevelStarsScenario, TheMenuShowsStarsOnLevelButtonsAndTheirTotal) {
  const std::unique_ptr<Runtime> rt = gameRuntime();
  rt->settings().set("Stars_City_3", 2);
  rt->settings().set("Stars_City_0", 3);
  rt->settings().set("Stars_Parking_10", 1);
  ASSERT_TRUE(rt->load("MainMenu"));
  rt->step();
  const SceneObject* total = rt->world().findNamed("StarsLabel");
  ASSERT_NE(total, nullptr);
  EXPECT_EQ(total->get<TextLabel>()->text, "\u2605 6 / 480");

  for (const char* button : {"Play", "MST", "Select", "SCLS"}) {
    ASSERT_TRUE(rt->press(button)) << button;
    rt->runSeconds(1.2);
  }
  const std::pair<const char*, const char*> labels[] = {{"LevelSC0", "Level 1\n\u2605\u2605\u2605"},
                                                        {"LevelSC3", "Level 4\n\u2605\u2605\u2606"},
                                                        {"LevelSC4", "Level 5"}};
  for (const auto& [name, label] : labels) {
    const SceneObject* button = rt->world().findNamed(name);
    ASSERT_NE(button, nullptr) << name;
    EXPECT_EQ(button->get<ButtonWidget>()->label, label) << name;
  }
}

}  // namespace
}  // namespace hauler
