// The autopilot drives the practice level with real physics: through every
// route volume to the finish, which pays 750 "Cash".

#include <gtest/gtest.h>

#include "bot/Autopilot.h"
#include "bot/bot_components.h"
#include "bot/practice_level.h"
#include "engine/bullet_physics.h"
#include "engine/runtime.h"
#include "platform/engine_components.h"
#include "platform/world.h"

namespace hauler {
namespace {

void registerPracticeComponents(ComponentRegistry& r) {
  registerEngineComponents(r);
  registerBotComponents(r);
}

class AutopilotTest : public ::testing::TestWithParam<TruckClass> {};

TEST_P(AutopilotTest, DrivesThePracticeRouteToTheFinish) {
  RuntimeOptions o;
  o.registerComponents = registerPracticeComponents;
  o.physics = std::make_unique<BulletPhysics>();
  Runtime rt(std::move(o));
  const TruckClass truckClass = GetParam();
  rt.scenes().addBuilder(PracticeLevel::kScene, [&](World& w) { PracticeLevel::build(w, truckClass); });
  ASSERT_TRUE(rt.load(PracticeLevel::kScene));
  Autopilot pilot(rt.world(), *rt.world().findNamed("Truck"));
  int frames = 0;
  while (rt.settings().get("Cash") == 0 && frames < 60 * 90) {
    pilot.drive();
    rt.step();

    ++frames;
  }
  EXPECT_EQ(rt.settings().get("Cash"), 750);
  EXPECT_EQ(rt.world().findWithTag("CheckPoint"), nullptr);  // every volume was met and hidden
  EXPECT_EQ(rt.world().findWithTag("Finish"), nullptr);
  EXPECT_EQ(rt.world().findWithTag("Right"), nullptr);  // the turn announcement was met on the way
  EXPECT_LT(frames, 60 * 60);
}

INSTANTIATE_TEST_SUITE_P(Classes, AutopilotTest,
                         ::testing::Values(TruckClass::Small, TruckClass::Big, TruckClass::Tanker));

}  // namespace
}  // namespace hauler
