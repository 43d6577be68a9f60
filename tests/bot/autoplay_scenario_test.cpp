// Autoplay over a build list: every level of the plan played in its
// environment's scene, one table row each, and the exit status; the soak
// plays the plan over and over and judges the memory after each pass.

#include <gtest/gtest.h>

#include <sstream>

#include "bot/autoplay_run.h"
#include "bot/practice_level.h"
#include "engine/bullet_physics.h"
#include "engine/memory_store.h"
#include "tests/support/test_runtime.h"

namespace hauler {
namespace {

// Plays level lists on the practice scene with real physics and keeps what the run prints: the
// table and soak lines in one stream, refusals in the other. Both ways of playing turn the text
// into a plan and hand over a callback that steps this runtime, so settings and cash carry over
// from level to level. Tests that need save data kept apart by level build their own runtime
// instead, because the store has to be in the options before the runtime is made.
struct AutoplayRun {
  AutoplayRun() : rt(options()) { rt.scenes().addBuilder(PracticeLevel::kScene, PracticeLevel::build); }
  static RuntimeOptions options() {
    RuntimeOptions o = test::gameOptions();
    o.physics = std::make_unique<BulletPhysics>();
    return o;
  }
  // A list that does not parse is reported with EXPECT, since ASSERT cannot be used in a function
  // that returns a value. The plan is still returned. Without a truck given, the run picks the
  // default one of each level's class.
  static AutoplayPlan plan(const std::string& levels, std::optional<std::int32_t> truck = {}) {
    AutoplayPlan p;
    std::string error;
    EXPECT_TRUE(parseAutoplayLevels(levels, p.levels, error)) << error;
    p.truck = truck;
    return p;
  }
  int play(const std::string& levels, std::optional<std::int32_t> truck = {}) {
    return autoplay(
        rt.world(), [this] { rt.step(); }, plan(levels, truck), out, err);
  }
  // A soak whose memory after each pass is read from `residentMb` in turn.
  int soak(const std::string& levels, std::vector<double> residentMb, std::optional<std::int32_t> truck = {}) {
    // The number of readings sets the number of passes. A soak that read memory more than once a
    // pass would run off the end, and at() would throw.
    std::size_t pass = 0;
    const auto memory = [&] { return residentMb.at(pass++); };
    const auto passes = static_cast<std::int32_t>(residentMb.size());
    return hauler::soak(
        rt.world(), [this] { rt.step(); }, plan(levels, truck), passes, memory, out, err, &figures);
  }
  SoakFigures figures;
  Runtime rt;
  std::ostringstream out, err;
};

TEST(AutoplayTest, EveryLevelCompletedGivesStatusZeroAndATableRowEach) {
  AutoplayRun run;
  EXPECT_EQ(run.play("city:19-20"), 0) << run.out.str() << run.err.str();
  const std::string table = run.out.str();
  EXPECT_NE(table.find("environment"), std::string::npos);
  // Levels 19 and 20 lie on either side of a class boundary, so the two rows must show different
  // default trucks, 0 and 3.
  EXPECT_NE(table.find("city            19      0  completed"), std::string::npos) << table;
  EXPECT_NE(table.find("city            20      3  completed"), std::string::npos) << table;
  EXPECT_NE(table.find(" / 150.0"), std::string::npos) << table;
  EXPECT_NE(table.find("autoplay: 2 of 2 levels completed"), std::string::npos);
  EXPECT_EQ(run.rt.settings().get("Cash"), 1500);
  EXPECT_EQ(run.err.str(), "");
}

// Levels kept apart (their own seeds, the save data as the run found it)
// play the same in worker processes as in one: the same table, row by row
// in level order, and the same save data once the run applies the levels'.
TEST(AutoplayTest, WorkerProcessesGiveTheTableAndSaveDataOfOneProcess) {
  std::string tables[2];
  std::int32_t cash[2] = {};
  for (int i = 0; i < 2; ++i) {
    RuntimeOptions o = AutoplayRun::options();
    auto store = std::make_unique<LevelSaveData>(std::make_unique<MemoryStore>());
    // The plan needs the store after the runtime has taken it over, so the pointer is kept before
    // the move.
    LevelSaveData* save = store.get();
    o.settings = std::move(store);
    Runtime rt(std::move(o));
    rt.scenes().addBuilder(PracticeLevel::kScene, PracticeLevel::build);
    // Reads as four entries, 19, 20, 19 and 20. Repeats are played again and not merged, which is
    // why four rows and four payments are expected.
    AutoplayPlan plan = AutoplayRun::plan("city:19-20,19,20");
    // The first round plays with one job, the second with three for four levels, so levels may
    // finish out of order while the table must not change.
    plan.jobs = i == 0 ? 1 : 3;
    plan.save = save;
    std::ostringstream out, err;
    EXPECT_EQ(autoplay(
                  rt.world(), [&rt] { rt.step(); }, plan, out, err),
              0)
        << out.str() << err.str();
    tables[i] = out.str();
    cash[i] = rt.settings().get("Cash");
  }
  EXPECT_EQ(tables[1], tables[0]);
  EXPECT_NE(tables[0].find("autoplay: 4 of 4 levels completed"), std::string::npos) << tables[0];
  // Cash is read from the runtime's settings after the run, so what workers earned must have come
  // back to this process.
  EXPECT_EQ(cash[0], 4 * 750);
  EXPECT_EQ(cash[1], 4 * 750);
}

// Another copy's saves, taken in while a level plays (as a store's poll
// does), are not the level's: each row shows what its own level earned.
TEST(AutoplayTest, EachRowShowsItsOwnLevelsCashWhateverAnotherCopySavesMeanwhile) {
  RuntimeOptions o = AutoplayRun::options();
  auto base = std::make_unique<MemoryStore>();
  // Points at the inner store, beneath the one that keeps levels apart. Writing through it looks
  // like a save from elsewhere, not like the level's own earnings.
  MemoryStore* shared = base.get();
  auto store = std::make_unique<LevelSaveData>(std::move(base));
  LevelSaveData* save = store.get();
  o.settings = std::move(store);
  Runtime rt(std::move(o));
  rt.scenes().addBuilder(PracticeLevel::kScene, PracticeLevel::build);
  int frame = 0;
  rt.addFrameHook([&](Runtime&) {
    // On every hundredth frame 5000 more appears in the shared store, far above the 750 a level
    // pays.
    if (++frame % 100 == 0) shared->set("Cash", shared->get("Cash") + 5000);
  });
  AutoplayPlan plan = AutoplayRun::plan("city:19-20");
  // One job keeps play in this process, where the frame hook and its counter live.
  plan.jobs = 1;
  plan.save = save;
  std::ostringstream out, err;
  EXPECT_EQ(autoplay(
                rt.world(), [&rt] { rt.step(); }, plan, out, err),
            0)
      << out.str() << err.str();
  std::istringstream lines(out.str());
  int rows = 0;
  for (std::string line; std::getline(lines, line);)
    if (line.rfind("city ", 0) == 0) {
      ++rows;
      // The two blanks matter: with one foreign save mixed in, the row would end in " 5750" and
      // the check would fail.
      EXPECT_EQ(line.substr(line.size() - 5), "  750") << line;
    }
  EXPECT_EQ(rows, 2) << out.str();
  // Guards against an empty proof: the first foreign save comes at frame 100, so a shorter run
  // would have tested nothing.
  EXPECT_GT(frame, 100) << "the other copy saved during the run";
}

TEST(AutoplayTest, ALevelNotCompletedGivesANonZeroStatusAndSaysWhy) {
  AutoplayRun run;
  EXPECT_EQ(run.play("city:20", 9), 1);
  EXPECT_NE(run.out.str().find("failed: the scene has no truck 9"), std::string::npos) << run.out.str();
  EXPECT_NE(run.out.str().find("autoplay: 0 of 1 levels completed"), std::string::npos);
}

// "all" starts with city levels, whose scene is there. No output and no active scene show that the
// whole plan is checked before the first of them is played.
TEST(AutoplayTest, AnEnvironmentWhoseSceneIsNotInTheBuildIsRefusedBeforeAnyLevelRuns) {
  AutoplayRun run;
  EXPECT_EQ(run.play("all"), 1);
  EXPECT_EQ(run.err.str(), "hauler: --autoplay: the offroad level scene 'GamePlayOffroad' is not in the build\n");
  EXPECT_EQ(run.out.str(), "");
  EXPECT_EQ(run.rt.world().activeSceneName(), "");
}

TEST(SoakTest, EveryPassCompletedWithSteadyMemoryGivesStatusZeroAndTheFigures) {
  AutoplayRun run;
  // 209.5 / 200 is 1.0475, printed as 1.048 and still within the allowance. The ratio compares the
  // last pass with the first.
  EXPECT_EQ(run.soak("city:19", {200, 205, 209.5}), 0) << run.out.str() << run.err.str();
  const std::string out = run.out.str();
  EXPECT_NE(out.find("soak: pass 1 of 3: 1 of 1 levels completed, 200.0 MB resident\n"), std::string::npos) << out;
  EXPECT_NE(out.find("soak: pass 3 of 3: 1 of 1 levels completed, 209.5 MB resident\n"), std::string::npos) << out;
  EXPECT_NE(out.find("soak: 3 passes of 1 levels, 0 not completed; resident 200.0 MB after pass 1, 209.5 MB after "
                     "pass 3, ratio 1.048 (steady)\n"),
            std::string::npos)
      << out;
  EXPECT_EQ(out.find("environment"), std::string::npos) << "no table when every level completed";
  EXPECT_EQ(run.figures.residentMb, (std::vector<double>{200, 205, 209.5}));
  EXPECT_EQ(run.rt.settings().get("Cash"), 3 * 750) << "each pass earns the level's cash again";
}

TEST(SoakTest, MemoryGrowingPastTheAllowanceUnknownOrALevelNotCompletedGivesANonZeroStatus) {
  {
    AutoplayRun run;
    // 215 / 200 is 1.075, past the allowance although the level itself was completed.
    EXPECT_EQ(run.soak("city:19", {200, 215}), 1);
    EXPECT_NE(run.out.str().find("ratio 1.075 (grew more than the allowed ratio)"), std::string::npos) << run.out.str();
  }
  {
    AutoplayRun run;
    // Equal readings rule memory out as the cause. The one level fails in both passes, and each
    // failure is counted, hence 2.
    EXPECT_EQ(run.soak("city:19", {200, 200}, 9), 1);
    EXPECT_NE(run.out.str().find("failed: the scene has no truck 9"), std::string::npos) << run.out.str();
    EXPECT_NE(run.out.str().find("2 not completed"), std::string::npos) << run.out.str();
  }
  {
    AutoplayRun run;
    // A reading of 0 stands for unknown, so two equal zeros must not pass as steady.
    EXPECT_EQ(run.soak("city:19", {0, 0}), 1) << "memory the system does not report is not steady";
    EXPECT_NE(run.out.str().find("(resident memory unknown)"), std::string::npos) << run.out.str();
  }
}

}  // namespace
}  // namespace hauler
