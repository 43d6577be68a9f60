// The unlock writers on the completion panels: which key each completed
// level raises, what is logged, and when the store is saved.

#include "menus/LevelLock.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/memory_store.h"
#include "menus/MainMenu.h"
#include "menus/OffroadLevelLock.h"
#include "menus/ParkingLevelLock.h"
#include "tests/support/test_runtime.h"

namespace hauler {
namespace {

// Selects which of the three unlock components the test puts on the panel.
enum class Writer { City, Offroad, Parking };

// One completed level: the store before it, the level number, and the save and trace lines
// expected after the panel opens.
struct UnlockCase {
  const char* what;
  Writer writer;
  std::int32_t level;
  MemoryStore::Values before;
  MemoryStore::Values after;  // what is saved; ignored when nothing is saved
  bool saved;
  std::vector<std::string> logLines;
};

// GoogleTest finds this overload by argument lookup and prints the case's description instead of
// its raw bytes.
void PrintTo(const UnlockCase& c, std::ostream* os) { *os << c.what; }

class LevelLockTest : public ::testing::TestWithParam<UnlockCase> {};

// Keeps the trace lines only, so lines of other levels do not take part in the comparison.
std::vector<std::string> traceLines(const DebugLog& log) {
  std::vector<std::string> out;
  for (const LogLine& line : log.lines())
    if (line.level == LogLine::Level::Trace) out.push_back(line.text);
  return out;
}

TEST_P(LevelLockTest, CompletingALevelOpensTheNextOfItsBandOnly) {
  const UnlockCase& c = GetParam();
  RuntimeOptions options = test::gameOptions();
  auto store = std::make_unique<MemoryStore>(c.before);
  // Taken before the unique_ptr moves into the options. The move transfers ownership but leaves
  // the store at the same address, so the reference still works for the checks.
  MemoryStore& saved = *store;
  options.settings = std::move(store);
  Runtime rt(std::move(options));
  SceneObject* panel = nullptr;
  test::loadBuilt(rt, "Level", [&](World& w) {
    panel = &w.create("LevelCompletePanel");
    // The panel is closed while the scene loads, so the writer cannot run before the level number
    // is set below.
    panel->setActive(false);
    switch (c.writer) {
      case Writer::City: panel->add<LevelLock>(); break;
      case Writer::Offroad: panel->add<OffroadLevelLock>(); break;
      case Writer::Parking: panel->add<ParkingLevelLock>(); break;
    }
  });
  rt.step();
  MainMenu::levelNo = c.level;
  panel->setActive(true);

  EXPECT_EQ(saved.saveCount(), c.saved ? 1 : 0);
  // Holds for the cases that save nothing too: there it shows that no value was written and left
  // unsaved.
  EXPECT_FALSE(saved.hasPendingWrites());
  if (c.saved) {
    EXPECT_EQ(saved.savedValues(), c.after);
  }
  EXPECT_EQ(traceLines(rt.log()), c.logLines);
}

// Each band has twenty levels, and the stored value is the local level plus one: 30 is local 10
// and stores 11, 58 is local 18 and stores 19. The last level of a band raises nothing, and a
// lower result never replaces a higher one: 25 would give 6, so 10 stays. City and offroad save in
// every case here, parking only for a level inside its bands that has a successor.
const UnlockCase kUnlockCases[] = {
    {"city first level", Writer::City, 0, {}, {{"Levels_no", 1}}, true, {"P", "P1", "P.11"}},
    {"city 18 opens the last", Writer::City, 18, {}, {{"Levels_no", 19}}, true, {"P", "P1", "P.11"}},
    {"city 19 is the band's last", Writer::City, 19, {{"Levels_no", 19}}, {{"Levels_no", 19}}, true, {"P"}},
    {"city replay changes nothing", Writer::City, 3, {{"Levels_no", 8}}, {{"Levels_no", 8}}, true, {"P", "P1"}},
    {"city big truck below progress", Writer::City, 25, {{"Levels_no1", 10}}, {{"Levels_no1", 10}}, true, {"P", "P2"}},
    {"city big truck raises", Writer::City, 30, {{"Levels_no1", 10}}, {{"Levels_no1", 11}}, true, {"P", "P2", "P22"}},
    {"city 39", Writer::City, 39, {}, {}, true, {"P"}},
    {"city oil tanker", Writer::City, 58, {}, {{"Levels_no2", 19}}, true, {"P", "P3", "P33"}},
    {"city 59", Writer::City, 59, {}, {}, true, {"P"}},
    {"city negative", Writer::City, -1, {}, {}, true, {"P"}},
    {"city beyond the bands", Writer::City, 60, {}, {}, true, {"P"}},
    {"offroad oil tanker 40", Writer::Offroad, 40, {}, {{"Off_Levels_no2", 1}}, true, {"P", "P3", "P33"}},
    {"offroad small truck",
     Writer::Offroad,
     7,
     {{"Levels_no", 2}},
     {{"Levels_no", 2}, {"Off_Levels_no", 8}},
     true,
     {"P", "P1", "P.11"}},
    {"offroad 19", Writer::Offroad, 19, {}, {}, true, {"P"}},
    {"parking small truck", Writer::Parking, 0, {}, {{"Park_Levels_no", 1}}, true, {"P", "P1"}},
    {"parking below progress", Writer::Parking, 5, {{"Park_Levels_no", 8}}, {{"Park_Levels_no", 8}}, true, {"P", "P1"}},
    {"parking big truck", Writer::Parking, 38, {}, {{"Park_Levels_no1", 19}}, true, {"P", "P2", "P22"}},
    {"parking 19 saves nothing", Writer::Parking, 19, {}, {}, false, {"P"}},
    {"parking 39 saves nothing", Writer::Parking, 39, {}, {}, false, {"P"}},
    {"parking has no oil tanker band", Writer::Parking, 45, {}, {}, false, {"P"}},
    {"parking negative", Writer::Parking, -5, {}, {}, false, {"P"}},
};

// GoogleTest accepts only letters, digits and underscores in these names and needs them unique, so
// two descriptions must not differ in punctuation alone.
INSTANTIATE_TEST_SUITE_P(Levels, LevelLockTest, ::testing::ValuesIn(kUnlockCases), [](const auto& info) {
  std::string name = info.param.what;
  for (char& ch : name)
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return name;
});

TEST(LevelLockPanel, WritesEachTimeThePanelOpensAndNotWhenItCloses) {
  auto store = std::make_unique<MemoryStore>();
  MemoryStore& saved = *store;
  RuntimeOptions options = test::gameOptions();
  options.settings = std::move(store);
  Runtime rt(std::move(options));
  SceneObject* panel = nullptr;
  // Set before loading, because this panel is open from the start and writes during the load.
  MainMenu::levelNo = 4;
  test::loadBuilt(rt, "Level", [&](World& w) {
    panel = &w.create("LevelCompletePanel");
    panel->add<LevelLock>();
  });
  EXPECT_EQ(saved.savedValues().at("Levels_no"), 5);  // open at load: written at once
  MainMenu::levelNo = 5;
  // Neither the new level number nor closing the panel writes anything; the save count stays at 1
  // until the panel reopens and stores 5 + 1 = 6.
  panel->setActive(false);
  EXPECT_EQ(saved.saveCount(), 1);
  panel->setActive(true);
  EXPECT_EQ(saved.savedValues().at("Levels_no"), 6);
  EXPECT_EQ(saved.saveCount(), 2);
}

}  // namespace
}  // namespace hauler
