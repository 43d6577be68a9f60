#include "bot/autoplay_run.h"

#include <algorithm>
#include <charconv>
#include <iomanip>
#include <ostream>
#include <sstream>

#include "bot/Autopilot.h"
#include "bot/HitCounter.h"
#include "menus/MainMenu.h"
#include "missions/GameManager.h"
#include "missions/GameManagerParking.h"
#include "missions/OffroadGameManager.h"
#include "platform/ui.h"
#include "platform/vehicle.h"
#include "platform/world.h"

namespace hauler {

namespace {

struct EnvInfo {
  AutoplayEnv env;
  const char* name;
  const char* scene;
  std::int32_t lastLevel;
};
constexpr EnvInfo kEnvs[] = {
    {AutoplayEnv::City, "city", "GamePlay", 59},
    {AutoplayEnv::Offroad, "offroad", "GamePlayOffroad", 59},
    {AutoplayEnv::Parking, "parking", "GamePlayParking", 39},
};

constexpr std::int32_t kTrucksPerClass = 3;
constexpr std::int32_t kLevelsPerClass = 20;
// Game seconds a level may run past its countdown (the longest closing
// sequences run about half a minute), and in all when it has none.
constexpr double kAfterCountdown = 60;
constexpr double kWithoutCountdown = 240;

const EnvInfo& info(AutoplayEnv env) { return kEnvs[static_cast<int>(env)]; }

bool parseLevelNumber(std::string_view text, std::int32_t& out) {
  const char* end = text.data() + text.size();
  auto [p, ec] = std::from_chars(text.data(), end, out);
  return !text.empty() && ec == std::errc() && p == end && out >= 0;
}

// One item of a level list: "7" or "3-9".
bool parseLevelItem(std::string_view item, const EnvInfo& env, std::vector<AutoplayLevel>& out, std::string& error) {
  const std::size_t dash = item.find('-');
  std::int32_t first = 0;
  std::int32_t last = 0;
  const bool ok = dash == std::string_view::npos
                      ? parseLevelNumber(item, first) && parseLevelNumber(item, last)
                      : parseLevelNumber(item.substr(0, dash), first) && parseLevelNumber(item.substr(dash + 1), last);
  if (!ok) {
    error = "'" + std::string(item) + "' is not a level number or a range such as 0-59";
    return false;
  }
  if (first > last) {
    error = "the range '" + std::string(item) + "' runs backwards";
    return false;
  }
  if (last > env.lastLevel) {
    error = "level " + std::to_string(last) + " is outside " + env.name + " levels 0-" + std::to_string(env.lastLevel);
    return false;
  }
  for (std::int32_t l = first; l <= last; ++l) out.push_back({env.env, l});
  return true;
}

// The city or offroad run manager in its slot, or nullptr (parking too).
LevelRunManager* missionRun(AutoplayEnv env) {
  if (env == AutoplayEnv::City) return GameManager::instance.get();
  if (env == AutoplayEnv::Offroad) return OffroadGameManager::instance.get();
  return nullptr;
}

struct RunState {
  bool present = false;
  bool completed = false;
  bool failed = false;
  SceneObject* truck = nullptr;
};

RunState runState(AutoplayEnv env) {
  if (env == AutoplayEnv::Parking) {
    GameManagerParking* p = GameManagerParking::instance.get();
    return p ? RunState{true, p->isComp, p->isFail, p->ActiveTruck.get()} : RunState{};
  }
  LevelRunManager* m = missionRun(env);
  return m ? RunState{true, m->isComp, m->isFail, m->ActiveTruck.get()} : RunState{};
}

void pressOk(World& world) {
  SceneObject* ok = world.findNamed("Ok");
  if (ButtonWidget* button = ok ? ok->get<ButtonWidget>() : nullptr) button->click();
}

void releaseControls(World& world) {
  InputState& input = world.input();
  input.setAxis(VehicleDriveController::kSteerAxis, 0);
  input.setAxis(VehicleDriveController::kThrottleAxis, 0);
  input.release(VehicleDriveController::kHandBrakeKey);
}

// Drives until the run manager decides or the time limit passes.
void drive(World& world, const std::function<void()>& step, SceneObject& truck, AutoplayResult& r,
           const std::function<bool()>& stop, bool crash) {
  HitCounter* counter = nullptr;
  world.build([&] { counter = &truck.add<HitCounter>(); });
  const Ref<HitCounter> hits(counter);
  Autopilot pilot(world, truck);
  const Ticks scaledStart = world.clock().scaledNow();
  const Ticks realStart = world.clock().realNow();
  const double limit = r.countdown > 0 ? r.countdown + kAfterCountdown : kWithoutCountdown;
  for (;;) {
    const RunState s = runState(r.level.env);
    if (s.completed || s.failed) {
      r.outcome = s.completed ? AutoplayOutcome::Completed : AutoplayOutcome::Failed;
      break;
    }
    if (!s.present || ticksToSeconds(world.clock().realNow() - realStart) >= limit) break;
    if (stop && stop()) {
      r.outcome = AutoplayOutcome::Stopped;
      break;
    }
    if (crash) pilot.crash(r.expected);
    else pilot.drive();
    step();
  }
  r.seconds = ticksToSeconds(world.clock().scaledNow() - scaledStart);
  if (hits) r.hits = hits->hits;
  if (r.outcome != AutoplayOutcome::Failed) return;
  const LevelRunManager* m = missionRun(r.level.env);
  if (m && r.countdown > 0 && !(m->m_leftTime > 0)) {
    r.why = "countdown ran out";
    r.met = CrashReason::Countdown;
  } else if (hits && !hits->lastStruck.empty()) {
    r.why = "after striking '" + hits->lastStruck + "'";
    r.met = hits->firstHazard;
  }
}

std::string outcomeText(const AutoplayResult& r) {
  switch (r.outcome) {
    case AutoplayOutcome::Completed: return "completed";
    case AutoplayOutcome::TimedOut: return "timed out";
    case AutoplayOutcome::Stopped: return "stopped";
    case AutoplayOutcome::Failed: break;
  }
  return r.why.empty() ? "failed" : "failed: " + r.why;
}

std::string secondsText(const AutoplayResult& r) {
  std::ostringstream s;
  s << std::fixed << std::setprecision(1) << r.seconds;
  if (r.countdown > 0) s << " / " << r.countdown;
  return s.str();
}

// Every environment the plan plays has its level scene in the build.
bool scenesInBuild(World& world, const AutoplayPlan& plan, std::ostream& err) {
  const SceneCatalog* scenes = world.services().scenes;
  for (const EnvInfo& e : kEnvs) {
    const bool wanted = std::any_of(plan.levels.begin(), plan.levels.end(),
                                    [&](const AutoplayLevel& l) { return l.env == e.env; });
    if (wanted && (!scenes || scenes->indexOf(e.scene) < 0)) {
      err << "hauler: --autoplay: the " << e.name << " level scene '" << e.scene << "' is not in the build\n";
      return false;
    }
  }
  return true;
}

std::vector<AutoplayResult> playPlan(World& world, const std::function<void()>& step, const AutoplayPlan& plan) {
  std::vector<AutoplayResult> results;
  for (const AutoplayLevel& l : plan.levels) {
    if (plan.stop && plan.stop()) break;
    results.push_back(
        autoplayLevel(world, step, l, plan.truck.value_or(defaultTruck(l.level)), plan.stop, plan.crash));
  }
  return results;
}

std::size_t completedCount(const std::vector<AutoplayResult>& results) {
  return static_cast<std::size_t>(std::count_if(results.begin(), results.end(), [](const AutoplayResult& r) {
    return r.outcome == AutoplayOutcome::Completed;
  }));
}

// Crash test: levels that failed for the reason their scene calls for.
std::size_t crashedAsExpected(const std::vector<AutoplayResult>& results) {
  return static_cast<std::size_t>(std::count_if(results.begin(), results.end(), [](const AutoplayResult& r) {
    return r.outcome == AutoplayOutcome::Failed && r.expected != CrashReason::None && r.met == r.expected;
  }));
}

const char* verdict(const SoakFigures& f) {
  if (!(f.growth() > 0)) return " (resident memory unknown)";
  return f.steady() ? " (steady)" : " (grew more than the allowed ratio)";
}

}  // namespace

const char* envName(AutoplayEnv env) { return info(env).name; }
const char* envScene(AutoplayEnv env) { return info(env).scene; }
std::int32_t lastLevel(AutoplayEnv env) { return info(env).lastLevel; }
std::int32_t defaultTruck(std::int32_t level) { return kTrucksPerClass * (level / kLevelsPerClass); }

bool parseAutoplayLevels(std::string_view text, std::vector<AutoplayLevel>& out, std::string& error) {
  out.clear();
  if (text == "all") {
    for (const EnvInfo& e : kEnvs)
      for (std::int32_t l = 0; l <= e.lastLevel; ++l) out.push_back({e.env, l});
    return true;
  }
  const std::size_t colon = text.find(':');
  const std::string_view name = text.substr(0, colon);
  const auto env = std::find_if(std::begin(kEnvs), std::end(kEnvs), [&](const EnvInfo& e) { return name == e.name; });
  if (colon == std::string_view::npos || env == std::end(kEnvs)) {
    error = "'" + std::string(text) + "' is not ENV:LEVELS with ENV city, offroad or parking, nor all";
  } else if (colon + 1 == text.size()) {
    error = "no levels after '" + std::string(text) + "'";
  } else {
    std::string_view rest = text.substr(colon + 1);
    bool ok = true;
    while (ok) {
      const std::size_t comma = rest.find(',');
      ok = parseLevelItem(rest.substr(0, comma), *env, out, error);
      if (comma == std::string_view::npos) break;
      rest = rest.substr(comma + 1);
    }
    if (ok) return true;
  }
  out.clear();
  return false;
}

AutoplayResult autoplayLevel(World& world, const std::function<void()>& step, AutoplayLevel level,
                             std::int32_t truck, const std::function<bool()>& stop, bool crash) {
  AutoplayResult r;
  r.level = level;
  r.truck = truck;
  r.outcome = AutoplayOutcome::Failed;
  MainMenu::levelNo = level.level;
  MainMenu::Carnum = truck;
  const std::int32_t cashBefore = world.settings().get("Cash");
  std::string error;
  if (!world.loadSceneNow(envScene(level.env), error)) {
    r.why = error;
    return r;
  }
  step();  // the run manager builds the level on its first frame
  pressOk(world);
  const RunState s = runState(level.env);
  if (!s.present) r.why = "the scene has no run manager";
  else if (!s.truck) r.why = "the scene has no truck " + std::to_string(truck);
  if (!s.truck) return r;
  r.outcome = AutoplayOutcome::TimedOut;
  if (const LevelRunManager* m = missionRun(level.env)) r.countdown = m->m_leftTime;
  if (crash) r.expected = expectedCrash(world);
  drive(world, step, *s.truck, r, stop, crash);
  releaseControls(world);
  r.cash = world.settings().get("Cash") - cashBefore;
  return r;
}

void printAutoplayTable(std::ostream& out, const std::vector<AutoplayResult>& results) {
  // A crash test's rows also name the failure expected and the one met.
  const bool crash = std::any_of(results.begin(), results.end(),
                                 [](const AutoplayResult& r) { return r.expected != CrashReason::None; });
  out << std::left << std::setw(12) << "environment" << std::right << std::setw(6) << "level" << std::setw(7)
      << "truck" << "  " << std::left << std::setw(36) << "outcome" << std::setw(16) << "seconds" << std::right
      << std::setw(5) << "hits" << std::setw(7) << "cash";
  if (crash) out << "  " << std::left << std::setw(10) << "expected" << "met";
  out << "\n";
  for (const AutoplayResult& r : results) {
    out << std::left << std::setw(12) << envName(r.level.env) << std::right << std::setw(6) << r.level.level
        << std::setw(7) << r.truck << "  " << std::left << std::setw(36) << outcomeText(r) << std::setw(16)
        << secondsText(r) << std::right << std::setw(5) << r.hits << std::setw(7) << r.cash;
    if (crash) out << "  " << std::left << std::setw(10) << crashReasonName(r.expected) << crashReasonName(r.met);
    out << "\n";
  }
}

int autoplay(World& world, const std::function<void()>& step, const AutoplayPlan& plan, std::ostream& out,
             std::ostream& err) {
  if (!scenesInBuild(world, plan, err)) return 1;
  const std::vector<AutoplayResult> results = playPlan(world, step, plan);
  printAutoplayTable(out, results);
  if (plan.crash) {
    const std::size_t crashed = crashedAsExpected(results);
    out << "autoplay: " << crashed << " of " << results.size() << " levels failed as expected\n";
    return crashed == plan.levels.size() ? 0 : 1;
  }
  const std::size_t completed = completedCount(results);
  out << "autoplay: " << completed << " of " << results.size() << " levels completed";
  if (results.size() < plan.levels.size() || (!results.empty() && results.back().outcome == AutoplayOutcome::Stopped))
    out << " (stopped after " << results.size() << " of " << plan.levels.size() << ")";
  out << "\n";
  return completed == plan.levels.size() ? 0 : 1;
}

double SoakFigures::growth() const {
  return residentMb.empty() || !(residentMb.front() > 0) ? 0 : residentMb.back() / residentMb.front();
}

// Unknown memory (the system did not say) is not reported as steady.
bool SoakFigures::steady() const { return growth() > 0 && growth() <= kSoakGrowthAllowed; }


int soak(World& world, const std::function<void()>& step, const AutoplayPlan& plan, std::int32_t passes,
         const std::function<double()>& residentMb, std::ostream& out, std::ostream& err, SoakFigures* figures) {
  if (passes < 1) {
    err << "hauler: --soak: a soak needs at least one pass\n";
    return 1;
  }
  if (!scenesInBuild(world, plan, err)) return 1;
  SoakFigures f;
  out << std::fixed << std::setprecision(1);
  for (std::int32_t pass = 1; pass <= passes && !(plan.stop && plan.stop()); ++pass) {
    std::vector<AutoplayResult> results = playPlan(world, step, plan);
    f.residentMb.push_back(residentMb());
    const std::size_t completed = completedCount(results);
    f.levelsNotCompleted += static_cast<std::int64_t>(results.size() - completed);
    out << "soak: pass " << pass << " of " << passes << ": " << completed << " of " << results.size()
        << " levels completed, " << f.residentMb.back() << " MB resident" << std::endl;  // progress of a long run
    std::erase_if(results, [](const AutoplayResult& r) { return r.outcome == AutoplayOutcome::Completed; });
    if (!results.empty()) printAutoplayTable(out, results);
  }
  if (f.residentMb.empty()) return 1;  // stopped before the first pass ended
  out << "soak: " << passes << " passes of " << plan.levels.size() << " levels, " << f.levelsNotCompleted
      << " not completed; resident " << f.residentMb.front() << " MB after pass 1, " << f.residentMb.back()
      << " MB after pass " << passes << std::setprecision(3) << ", ratio " << f.growth()
      << verdict(f) << "\n";
  if (figures) *figures = f;
  return f.levelsNotCompleted == 0 && f.steady() ? 0 : 1;
}

}  // namespace hauler
