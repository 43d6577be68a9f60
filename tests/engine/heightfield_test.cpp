// Heightfield ground on both physics backends: rays meet it where its
// samples and their triangles say, a truck rests on it and climbs it, and
// a grid at fault is reported by object, component and field and never hit.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>

#include "bot/truck_rig.h"
#include "engine/bullet_physics.h"
#include "engine/runtime.h"
#include "platform/engine_components.h"
#include "platform/vehicle.h"

namespace hauler {
namespace {

// Checks heightfield ground by casting rays at a small grid with known heights and by driving a
// truck up a sloped one. The ray tests run once on each backend, chosen by the test parameter and
// turned into runtime options by optionsFor; the tests of a body's child and of the truck use
// Bullet alone. Faulty grids start as the good one with one thing spoiled, and must give both a
// diagnostic in the world's log and no hit.
enum class Backend { Bullet, Scripted };

// For Scripted the physics pointer is left null, and the runtime then uses its own backend.
RuntimeOptions optionsFor(Backend b) {
  RuntimeOptions o;
  o.registerComponents = registerEngineComponents;
  if (b == Backend::Bullet) o.physics = std::make_unique<BulletPhysics>();
  return o;
}

// Four samples a row, three rows, 2 m apart, standing at (10, 1, -5).
//   z = 0:  0 1 2 3
//   z = 2:  1 2 4 2
//   z = 4:  0 0 1 5
constexpr Vec3 kAt{10, 1, -5};
// Samples are stored row by row, so the one at column i and row j has index 4j + i and stands at x
// = 2i, z = 2j. Index 6 is column 2 of row 1: height 4 at (4, 2). The grid covers 6 m by 4 m from
// its first sample, not from its centre.
void smallField(HeightfieldCollider& h) {
  h.columns = 4;
  h.rows = 3;
  h.cellSize = 2;
  h.heights = {0, 1, 2, 3, 1, 2, 4, 2, 0, 0, 1, 5};
}

// Whether a diagnostic begins with `text`.
bool logged(Runtime& rt, const std::string& text) {
  // Searching backwards from position 0 can match only at the start, so the rest of the message is
  // free to vary.
  for (const LogLine& l : rt.world().log().lines())
    if (l.level == LogLine::Level::Diagnostic && l.text.rfind(text, 0) == 0) return true;
  return false;
}

// Joined for the failure messages, to show what was logged when an expected line is absent or an
// unwanted one is there.
std::string allLines(Runtime& rt) {
  std::string out;
  for (const LogLine& l : rt.world().log().lines()) out += l.text + "\n";
  return out;
}

class HeightfieldRays : public ::testing::TestWithParam<Backend> {};

TEST_P(HeightfieldRays, MeetTheSurfaceAtTheSampledHeight) {
  Runtime rt(optionsFor(GetParam()));
  rt.scenes().addBuilder("Field", [](World& w) {
    SceneObject& g = w.create("Ground");
    g.setPosition(kAt);
    g.add<HeightfieldCollider>(smallField);
  });
  ASSERT_TRUE(rt.load("Field"));
  rt.step();
  struct Case {
    const char* what;
    float x, z;      // in the grid's frame
    float expected;  // height above the grid's origin; NaN: no hit
  } cases[] = {
      {"first sample", 0, 0, 0},
      {"inner sample", 4, 2, 4},
      {"by the last sample", 5.9f, 3.9f, 4.65f},
      {"halfway along a row", 3, 0, 1.5f},
      {"halfway along a column", 4, 3, 2.5f},
      // Cell (1, 0) is not flat: bilinear would give 1.5625, 2.25 and 3.0625.
      {"near triangle of a cell", 2.5f, 0.5f, 1.5f},
      {"on the cell's diagonal", 3, 1, 2},
      {"far triangle of a cell", 3.5f, 1.5f, 3},
      {"beyond the grid", -1, 1, std::numeric_limits<float>::quiet_NaN()},
  };
  // The cell in the triangle cases has corners 1 and 2 in its near row and 2 and 4 in its far one,
  // split between the two 2s. A quarter of the way in, the near triangle gives 1 + 0.25 + 0.25 =
  // 1.5; three quarters in, the far one gives 4 - 0.5 - 0.5 = 3.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RayHit hit;
    // The ray falls from y = 51 to -49, well past the surface, which lies between 1 and 6. A miss
    // therefore means there is no ground at that spot, not that the ray was too short.
    const bool found = rt.world().raycast(kAt + Vec3{c.x, 50, c.z}, {0, -1, 0}, 100, hit);
    // NaN never equals itself, so the marker for a miss has to be tested with isnan.
    if (std::isnan(c.expected)) {
      EXPECT_FALSE(found);
      continue;
    }
    ASSERT_TRUE(found);
    EXPECT_EQ(hit.object, rt.world().findNamed("Ground"));
    EXPECT_NEAR(hit.point.y, kAt.y + c.expected, 1e-3f);
    EXPECT_NEAR(hit.point.x, kAt.x + c.x, 1e-3f);
    EXPECT_GT(hit.normal.y, 0.2f);
  }
  // A sound grid must leave the log empty, including after the ray that misses.
  EXPECT_TRUE(rt.world().log().lines().empty()) << allLines(rt);
}

TEST_P(HeightfieldRays, AGridAtFaultIsNamedAndNeverHit) {
  struct Case {
    const char* what;
    std::function<void(HeightfieldCollider&)> spoil;
    const char* diagnostic;
  } cases[] = {
      {"one sample a row", [](HeightfieldCollider& h) { h.columns = 1; }, "Ground: HeightfieldCollider.columns: "},
      {"no rows", [](HeightfieldCollider& h) { h.rows = 0; }, "Ground: HeightfieldCollider.rows: "},
      {"zero cell size", [](HeightfieldCollider& h) { h.cellSize = 0; }, "Ground: HeightfieldCollider.cellSize: "},
      {"too few samples", [](HeightfieldCollider& h) { h.heights.pop_back(); },
       "Ground: HeightfieldCollider.heights: holds 11 samples; 4 columns by 3 rows need 12"},
      {"a sample not a number", [](HeightfieldCollider& h) { h.heights[5] = std::nanf(""); },
       "Ground: HeightfieldCollider.heights: sample 5 is not a number"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new runtime for each case, so a diagnostic from an earlier grid cannot satisfy the check.
    Runtime rt(optionsFor(GetParam()));
    rt.scenes().addBuilder("Field", [&](World& w) {
      SceneObject& g = w.create("Ground");
      g.setPosition(kAt);
      g.add<HeightfieldCollider>([&](HeightfieldCollider& h) {
        // The good grid is filled in first, because the spoilers change or remove values that must
        // already be there, such as sample 5.
        smallField(h);
        c.spoil(h);
      });
    });
    ASSERT_TRUE(rt.load("Field"));
    rt.step();
    RayHit hit;
    // On the good grid this ray would strike the diagonal at height 2, so a miss shows that the
    // faulty grid was kept out of the physics.
    EXPECT_FALSE(rt.world().raycast(kAt + Vec3{3, 50, 1}, {0, -1, 0}, 100, hit));
    EXPECT_TRUE(logged(rt, c.diagnostic)) << allLines(rt);
  }
}

// The function at the end names the backend in the test's name, in place of a bare index.
INSTANTIATE_TEST_SUITE_P(Backends, HeightfieldRays, ::testing::Values(Backend::Bullet, Backend::Scripted),
                         [](const auto& info) { return info.param == Backend::Bullet ? "Bullet" : "Scripted"; });

TEST(HeightfieldBullet, IsNeverPartOfABody) {
  Runtime rt(optionsFor(Backend::Bullet));
  rt.scenes().addBuilder("Field", [](World& w) {
    SceneObject& crate = w.create("Crate");
    crate.add<PhysicsBody>();
    // The heightfield sits on a child of the crate, so the body that rules it out is on its parent
    // and not on the object itself.
    SceneObject& g = w.create("Lid", &crate);
    g.add<HeightfieldCollider>(smallField);
  });
  ASSERT_TRUE(rt.load("Field"));
  rt.step();
  EXPECT_TRUE(logged(rt, "Lid: HeightfieldCollider.heights: a heightfield is fixed ground")) << allLines(rt);
}

// A 6% climb along +Z, 50 m wide and 200 m long, whose height is 0 at
// z = -20: a truck rests on it and drives up it on its wheels.
TEST(HeightfieldBullet, ATruckRestsOnItAndClimbsIt) {
  constexpr float kGrade = 0.06f, kCell = 5;
  Runtime rt(optionsFor(Backend::Bullet));
  SceneObject* truck = nullptr;
  rt.scenes().addBuilder("Hill", [&](World& w) {
    SceneObject& g = w.create("Ground");
    // With 11 columns and 41 rows 5 m apart, the field runs from x = -25 to 25 and from z = -20 to
    // 180, leaving ground behind the truck and a long climb ahead.
    g.setPosition({-25, 0, -20});
    g.add<HeightfieldCollider>([&](HeightfieldCollider& h) {
      h.columns = 11;
      h.rows = 41;
      h.cellSize = kCell;
      // Rows form the outer loop to match the storage order. Each row is level and 0.3 m higher
      // than the last, so nothing pushes the truck sideways.
      for (int j = 0; j < h.rows; ++j)
        for (int i = 0; i < h.columns; ++i) h.heights.push_back(kGrade * kCell * static_cast<float>(j));
    });
    // The start at z = 0 is 20 m up the slope, where the ground is 20 * 0.06 = 1.2 m high.
    truck = &buildTruck(w, "Truck", TruckClass::Small, {0, 20 * kGrade, 0});
  });
  ASSERT_TRUE(rt.load("Hill"));
  const auto ground = [&](float z) { return (z + 20) * kGrade; };
  rt.runSeconds(1);
  EXPECT_NEAR(truck->position().y, ground(truck->position().z), 0.25f);  // on its wheels, as on flat ground
  rt.input().setAxis(VehicleDriveController::kThrottleAxis, 1);
  rt.runSeconds(6);
  // Passing z = 20 means a climb of at least 1.2 m, from 1.2 to 2.4; the next check shows the
  // truck followed the slope on the way.
  EXPECT_GT(truck->position().z, 20);
  EXPECT_NEAR(truck->position().y, ground(truck->position().z), 0.3f);
  EXPECT_NEAR(truck->position().x, 0, 1);
}

}  // namespace
}  // namespace hauler
