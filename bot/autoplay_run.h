#pragma once
// Autoplay: plays levels headless in their real scenes, as a player would.
// For each level it sets the level and truck as the menu does
// (MainMenu::levelNo, MainMenu::Carnum), loads the environment's level
// scene, presses "Ok" where there is one, and lets the Autopilot drive
// until the run manager's outcome (LevelComp or LevelFailed) or a time
// limit. It never injects contacts or outcomes. Then it prints one row per
// level.

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bot/CrashRules.h"
#include "bot/level_save_data.h"

namespace hauler {

class World;
class SceneObject;

enum class AutoplayEnv { City, Offroad, Parking };

struct AutoplayLevel {
  AutoplayEnv env = AutoplayEnv::City;
  std::int32_t level = 0;
  bool operator==(const AutoplayLevel&) const = default;
};

// "city", "offroad" or "parking".
[[nodiscard]] const char* envName(AutoplayEnv env);
// The environment's level scene: "GamePlay", "GamePlayOffroad", "GamePlayParking".
[[nodiscard]] const char* envScene(AutoplayEnv env);
// The last level number of the environment (59, or 39 in parking).
[[nodiscard]] std::int32_t lastLevel(AutoplayEnv env);
// The first truck of the level's class (the game's scenes carry three per
// class: 0-2 small, 3-5 big, 6-8 oil tankers).
[[nodiscard]] std::int32_t defaultTruck(std::int32_t level);

// Reads "ENV:LEVELS" (ENV city, offroad or parking; LEVELS a list of numbers
// and ranges such as 0-59 or 3,7,10-12) or "all" (every level of every
// environment). False with a one-line message naming the fault.
bool parseAutoplayLevels(std::string_view text, std::vector<AutoplayLevel>& out, std::string& error);

enum class AutoplayOutcome { Completed, Failed, TimedOut, Stopped };

struct AutoplayResult {
  AutoplayLevel level;
  std::int32_t truck = 0;
  AutoplayOutcome outcome = AutoplayOutcome::TimedOut;
  std::string why;        // what failed the level, when known
  double seconds = 0;     // game seconds from the start of the drive to the outcome
  double countdown = 0;   // the level's countdown in seconds; 0 when it has none
  std::int32_t hits = 0;  // what the truck struck, the ground aside
  std::int32_t cash = 0;  // "Cash" earned
  // Crash test: the failure the level's scene calls for, and the one met.
  CrashReason expected = CrashReason::None;
  CrashReason met = CrashReason::None;
  // What the level wrote to the save data, when the run keeps levels apart.
  LevelSaveData::Writes saved;
};

// Starts a level as a player would: sets the level and truck as the menu
// does, loads the environment's level scene, runs its first frame and
// presses "Ok". The truck to drive, or nullptr with `why` saying what is
// missing.
SceneObject* startLevel(World& world, const std::function<void()>& step, AutoplayLevel level, std::int32_t truck,
                        std::string& why);

// Plays one level; `step` runs one frame. When `stop` says so the drive
// ends where it stands, as Stopped. A crash test drives into what the level
// punishes instead of completing it.
AutoplayResult autoplayLevel(World& world, const std::function<void()>& step, AutoplayLevel level, std::int32_t truck,
                             const std::function<bool()>& stop = {}, bool crash = false);

void printAutoplayTable(std::ostream& out, const std::vector<AutoplayResult>& results);
// The table's parts, for rows printed as they come.
void printAutoplayHeader(std::ostream& out, bool crash);
void printAutoplayRow(std::ostream& out, const AutoplayResult& r, bool crash);

struct AutoplayPlan {
  std::vector<AutoplayLevel> levels;
  std::optional<std::int32_t> truck;  // empty: the first truck of each level's class
  // Asked between frames: true ends the run (a stop signal); empty: never.
  std::function<bool()> stop;
  bool crash = false;  // --crash: every level driven into its failure
  // Worker processes playing levels at once (autoplay only; soak runs play
  // in this process); each result still comes in level order.
  int jobs = 1;
  // Each level starts from this seed mixed with its environment and number,
  // so that its run does not depend on the levels played before it.
  std::uint32_t seed = 1;
  // The run's save data, keeping each level's writes apart (nullptr: the
  // levels share the store as they play).
  LevelSaveData* save = nullptr;
  // A line on `err` saying how many levels are done (a terminal's).
  bool progress = false;
};

// Checks that every environment's scene is in the build, plays the levels
// (in plan.jobs processes at once) and prints the table, each row as soon as
// it and every row before it are done, then applies the levels' save data in
// level order. Returns 0 only when every level completed, or in a crash
// test, when every level failed for the reason it should.
int autoplay(World& world, const std::function<void()>& step, const AutoplayPlan& plan, std::ostream& out,
             std::ostream& err);

// A soak run's figures: the resident memory after each pass over the plan.
struct SoakFigures {
  std::vector<double> residentMb;  // one entry per pass, in order
  std::int64_t levelsNotCompleted = 0;
  // The last pass's resident memory over the first's; 0 when unknown.
  [[nodiscard]] double growth() const;
  // Memory known, and after the last pass within kSoakGrowthAllowed of the first.
  [[nodiscard]] bool steady() const;
};
// What the last pass may use over the first before the soak calls it a leak.
constexpr double kSoakGrowthAllowed = 1.05;

// Plays the plan `passes` times over in one run, reading the process's
// resident memory (`residentMb`) after each pass, and prints a line per pass,
// the rows of levels that did not complete, and the figures. Returns 0 only
// when every level completed in every pass and the memory stayed steady.
int soak(World& world, const std::function<void()>& step, const AutoplayPlan& plan, std::int32_t passes,
         const std::function<double()>& residentMb, std::ostream& out, std::ostream& err,
         SoakFigures* figures = nullptr);

}  // namespace hauler
