// Hitching a loose trailer or tanker to the truck within 4 degrees.

#include <gtest/gtest.h>

#include "tests/missions/level_scene.h"

namespace hauler {
namespace {

using test::LevelTest;

// A loose trailer ("Pick1") or tanker ("Pick") turned by yaw degrees.
// The truck is turned to face +Z first.
SceneObject& loose(LevelTest& t, const std::string& tag, float yaw) {
  // With the truck's own rotation at zero its forward is +Z, so the trailer's yaw alone sets the
  // angle between the two.
  t.truck().setLocalEuler({0, 0, 0});
  SceneObject* o = nullptr;
  // The callback sets the pointer that is dereferenced after the call, so build has to run it
  // before returning.
  t.rt.world().build([&] {
    o = &t.rt.world().create("Loose" + tag);
    o->setTag(tag);
    o->setLocalEuler({0, yaw, 0});
    o->add<BoxCollider>().isTrigger = true;
  });
  return *o;
}

// Parallel, perpendicular and opposed directions give 0, 90 and 180 degrees. The vector of length
// 3 shows that the inputs need not be unit length.
TEST(Hitch, AlignmentAngleIsTheAngleBetweenForwardDirections) {
  EXPECT_FLOAT_EQ(TrailerHitch::alignmentAngle({0, 0, 1}, {0, 0, 1}), 0);
  EXPECT_NEAR(TrailerHitch::alignmentAngle({0, 0, 1}, {1, 0, 0}), 90, 1e-4);
  EXPECT_NEAR(TrailerHitch::alignmentAngle({0, 0, 1}, {0, 0, -3}), 180, 1e-4);
  // A zero vector has no direction. Its angle reads as 0, which the hitch limit below accepts as
  // aligned.
  EXPECT_FLOAT_EQ(TrailerHitch::alignmentAngle({0, 0, 0}, {0, 0, 1}), 0);
}

// The limit is inclusive: 4.0 still passes and 4.0001 does not.
TEST(Hitch, FourDegreesExactlyStillHitches) {
  const struct {
    float degrees;
    bool hitches;
  } cases[] = {{0, true}, {3.99f, true}, {4.0f, true}, {4.0001f, false}, {90, false}};
  for (const auto& c : cases) EXPECT_EQ(TrailerHitch::withinHitchAngle(c.degrees), c.hitches) << c.degrees;
}

TEST(Hitch, HitchesWithinFourDegreesOnlyAndLogsEveryStep) {
  // Forward directions whose computed angle is exactly 4 and 4.01 degrees.
  const Vec3 straight{0, 0, 1};
  // Sine and cosine are rounded to float, so the computed angle could land just above 4. The two
  // asserts confirm it lies between 3.9999 and 4.0, which makes it usable as the boundary case.
  const float rad4 = 4.0f * kDegToRad;
  Vec3 at4{std::sin(rad4), 0, std::cos(rad4)};
  ASSERT_LE(TrailerHitch::alignmentAngle(straight, at4), 4.0f);
  ASSERT_GE(TrailerHitch::alignmentAngle(straight, at4), 3.9999f);
  struct Case {
    const char* tag;  // "Pick1" a loose trailer on level 24, "Pick" a loose tanker on level 45
    float yaw;
    bool hitched;
  } cases[] = {{"Pick1", 4.0f, true}, {"Pick1", -3.5f, true}, {"Pick1", 4.01f, false}, {"Pick1", 180, false},
               {"Pick", 3.5f, true},  {"Pick", 4.01f, false}, {"Pick", -90, false}};
  for (const Case& c : cases) {
    const bool tanker = std::string(c.tag) == "Pick";
    LevelTest t(Environment::City, tanker ? 45 : 24);
    t.rt.step();
    SceneObject& trailer = loose(t, c.tag, 0);
    // The rotation is rebuilt from a forward vector, the same way as the boundary vector above, so
    // its rounding is the one already checked. A yaw of -90 gives forward (-1, 0, 0), which is 90
    // degrees from the truck.
    trailer.setRotation(Mat3::lookRotation({std::sin(c.yaw * kDegToRad), 0, std::cos(c.yaw * kDegToRad)}, {0, 1, 0}));
    const float angle = TrailerHitch::alignmentAngle(t.truck().forward(), trailer.forward());
    // This checks the set-up rather than the hitch: the measured angle must fall on the expected
    // side of 4 before the overlap begins.
    ASSERT_EQ(angle <= 4.0f, c.hitched) << c.yaw << " gives " << angle;
    t.rt.beginTrigger(t.truck(), trailer);
    t.rt.step(3);
    EXPECT_EQ(t.truck().findChild(tanker ? "OwnTank" : "OwnTrailer")->activeSelf(), c.hitched) << c.tag << " " << c.yaw;
    // A hitch swaps objects: the loose one is switched off and the truck's own trailer or tank is
    // switched on. A refused hitch leaves both as they were.
    EXPECT_EQ(trailer.activeSelf(), !c.hitched);
    EXPECT_EQ(t.mission().Tdone, c.hitched);
    // The overlap runs for three steps, yet a hitch writes this line once.
    EXPECT_EQ(t.rt.log().count("Pagal"), c.hitched ? 1 : 0);
    if (!c.hitched) {
      int logged = 0;
      // A line made up only of digits, dot, minus and e counts as a logged angle, so exponent
      // notation is covered too.
      for (const LogLine& line : t.rt.log().lines())
        logged += line.text.find_first_not_of("0123456789.-e") == std::string::npos;
      EXPECT_EQ(logged, 3) << "one angle per step of the overlap, from the step it began";
    }
  }
}

TEST(Hitch, TrailerCargoFollowsTheLevelTable) {
  struct Case {
    Environment env;
    int level;
    int cargo;  // element of MainItem, or -1
  } cases[] = {
      // Every row of the cargo table in both environments, and a level beside it.
      {Environment::City, 24, 4},     {Environment::Offroad, 24, -1}, {Environment::City, 25, -1},
      {Environment::Offroad, 25, 5},  {Environment::City, 26, 6},     {Environment::Offroad, 26, 6},
      {Environment::City, 27, -1},    {Environment::Offroad, 27, 7},  {Environment::City, 29, -1},
      {Environment::Offroad, 29, 9},  {Environment::City, 33, 13},    {Environment::Offroad, 33, 13},
      {Environment::City, 35, 15},    {Environment::Offroad, 35, 15}, {Environment::City, 38, 18},
      {Environment::Offroad, 38, 18}, {Environment::City, 39, 19},    {Environment::Offroad, 39, -1},
      {Environment::City, 28, -1},    {Environment::Offroad, 28, -1},
  };
  // Where cargo is shown, its element is the level minus 20, for example 24 gives 4 and 39 gives
  // 19.
  for (const Case& c : cases) {
    LevelTest t(c.env, c.level);
    t.rt.step();
    t.rt.beginTrigger(t.truck(), loose(t, "Pick1", 0));
    t.rt.step(2);
    // All twenty elements are compared, so a second item shown by mistake fails as well. A cargo
    // of -1 equals no index and therefore demands that everything stays hidden.
    for (int i = 0; i < 20; ++i)
      EXPECT_EQ(t.mission().MainItem[static_cast<std::size_t>(i)]->activeSelf(), i == c.cargo) << c.level << " " << i;
    // The hitch completes even on a level that has no cargo.
    EXPECT_TRUE(t.mission().Tdone);
  }
}

TEST(Hitch, TankerHitchShowsNoCargoAndLeavingTheAreaAdvancesTheRouteOnce) {
  for (Environment env : {Environment::City, Environment::Offroad}) {
    LevelTest t(env, 45);
    t.rt.step();
    t.rt.beginTrigger(t.truck(), loose(t, "Pick", 2));
    t.rt.step(2);
    EXPECT_TRUE(t.truck().findChild("OwnTank")->activeSelf());
    EXPECT_FALSE(t.truck().findChild("OwnTrailer")->activeSelf());
    EXPECT_TRUE(t.mission().Tdone);
    for (const auto& item : t.mission().MainItem) EXPECT_FALSE(item->activeSelf());

    SceneObject& area = t.volume("PC1");
    // The first pass consumes the hitch: the count goes from 0 to 1 and Tdone is cleared. The
    // second pass then finds nothing to advance, and the camera settings are not applied again.
    for (int pass = 0; pass < 2; ++pass) {
      t.enter(area);
      t.leave(area);
    }
    EXPECT_EQ(MyPathManager::_instance->count, 1);
    EXPECT_FALSE(t.mission().Tdone);
    auto* camera = t.truck().get<ChaseCameraConfig>();
    EXPECT_EQ(camera->distance, 35);
    EXPECT_EQ(camera->height, 8);
    EXPECT_EQ(camera->appliedCount(), 1);
  }
}

TEST(Hitch, LeavingTheAreaBeforeHitchingChangesNothing) {
  LevelTest t(Environment::City, 24);
  t.rt.step();
  SceneObject& area = t.volume("PC1");
  // The same enter and leave as in the tanker test, but without a hitch beforehand, so the route
  // and the camera stay untouched.
  t.enter(area);
  t.leave(area);
  EXPECT_EQ(MyPathManager::_instance->count, 0);
  EXPECT_EQ(t.truck().get<ChaseCameraConfig>()->appliedCount(), 0);
}

}  // namespace
}  // namespace hauler
