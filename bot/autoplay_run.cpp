/*
 * Plays lists of levels with the Autopilot and reports how each one ended. autoplay() runs a plan
 * either in this process or across forked workers, and both ways feed one callback that prints
 * rows in plan order; soak() repeats a plan in this process and compares resident memory between
 * passes. A single level goes through autoplayLevel, which starts the scene, lets drive() step it
 * while polling the run manager's instance slot, and then fills in the result. Level and truck
 * numbers reach the scene through static fields of MainMenu, so they must be set before the scene
 * loads.
 */
#include "bot/autoplay_run.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstring>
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
// info() indexes this table with the enum's value, so the rows must stand in the order of
// AutoplayEnv's values.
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

// Accepts text that is a whole non-negative number and nothing else: the test on p refuses "7x",
// ec refuses an overflow, and out >= 0 refuses the "-9" left over when "3--9" is split at its
// first dash.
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
  // A single number is parsed into both ends, so "7" becomes the range 7-7 and the checks and the
  // loop below serve both forms.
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
  // Checking the upper end is enough, since first <= last is already known here.
  if (last > env.lastLevel) {
    error = "level " + std::to_string(last) + " is outside " + env.name + " levels 0-" + std::to_string(env.lastLevel);
    return false;
  }
  // Levels are appended without looking for repeats, so "0-3,2" plays level 2 twice.
  for (std::int32_t l = first; l <= last; ++l) out.push_back({env.env, l});
  return true;
}

// The city or offroad run manager in its slot, or nullptr (parking too).
LevelRunManager* missionRun(AutoplayEnv env) {
  if (env == AutoplayEnv::City) return GameManager::instance.get();
  if (env == AutoplayEnv::Offroad) return OffroadGameManager::instance.get();
  return nullptr;
}

// A snapshot of the run manager's flags. The default value, with present false, stands for an
// empty instance slot.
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

// Clicks the button on the object named "Ok", and does nothing when there is no such object or it
// carries no button.
void pressOk(World& world) {
  SceneObject* ok = world.findNamed("Ok");
  if (ButtonWidget* button = ok ? ok->get<ButtonWidget>() : nullptr) button->click();
}

// Puts steering, throttle and hand brake to rest so that the pilot's last input does not carry
// over into whatever runs next in this world.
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
  // Held as a Ref because the counter belongs to the truck, which may be gone when the loop ends;
  // the hits are read only if it is still there.
  const Ref<HitCounter> hits(counter);
  Autopilot pilot(world, truck);
  // Two clocks are noted: the time limit is measured on realNow, while the reported seconds come
  // from scaledNow.
  const Ticks scaledStart = world.clock().scaledNow();
  const Ticks realStart = world.clock().realNow();
  // A countdown of 90 gives a limit of 150 seconds. Parking levels get the fixed 240, because
  // missionRun has no manager for them and r.countdown is never filled in.
  const double limit = r.countdown > 0 ? r.countdown + kAfterCountdown : kWithoutCountdown;
  for (;;) {
    // The decision is read before the limit and the stop request, so a level decided by the last
    // step still counts as decided. Should both flags be set, completed wins.
    const RunState s = runState(r.level.env);
    if (s.completed || s.failed) {
      r.outcome = s.completed ? AutoplayOutcome::Completed : AutoplayOutcome::Failed;
      break;
    }
    // Leaving here keeps the TimedOut that autoplayLevel set beforehand; that covers both a passed
    // limit and a run manager that has vanished.
    if (!s.present || ticksToSeconds(world.clock().realNow() - realStart) >= limit) break;
    if (stop && stop()) {
      r.outcome = AutoplayOutcome::Stopped;
      break;
    }
    if (crash)
      pilot.crash(r.expected);
    else
      pilot.drive();
    step();
  }
  r.seconds = ticksToSeconds(world.clock().scaledNow() - scaledStart);
  if (hits) r.hits = hits->hits;
  if (r.outcome != AutoplayOutcome::Failed) return;
  const LevelRunManager* m = missionRun(r.level.env);
  // An expired countdown takes precedence over anything struck on the way. Without the test on
  // r.countdown, a level that never had a countdown would be blamed on one, since its time left is
  // not above zero either.
  if (m && r.countdown > 0 && !(m->m_leftTime > 0)) {
    r.why = "countdown ran out";
    r.met = CrashReason::Countdown;
  } else if (hits && !hits->lastStruck.empty()) {
    // The text names the last object struck but the met reason comes from the first hazard, so the
    // two may speak of different objects. If no hazard was struck, met stays None.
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

// The countdown is printed with the same fixed single decimal as the seconds, for instance "83.4 /
// 120.0"; without a countdown the seconds stand alone.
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
    const bool wanted =
        std::any_of(plan.levels.begin(), plan.levels.end(), [&](const AutoplayLevel& l) { return l.env == e.env; });
    // A missing scene catalog counts as a missing scene. Environments that the plan does not use
    // are not checked.
    if (wanted && (!scenes || scenes->indexOf(e.scene) < 0)) {
      err << "hauler: --autoplay: the " << e.name << " level scene '" << e.scene << "' is not in the build\n";
      return false;
    }
  }
  return true;
}

// One level of a plan, from its own seed and, when the plan keeps levels
// apart, from the save data as the run found it.
AutoplayResult playOne(World& world, const std::function<void()>& step, const AutoplayPlan& plan,
                       const AutoplayLevel& l) {
  // The seed depends only on the plan's seed and the level, so a level gets the same one in
  // whichever process or order it is played. Level numbers stay far below 7919, so no two
  // environment and level pairs give the same sum: with environment value 1 and level 5 it is
  // 7924. The odd multiplier, wrapping at 32 bits, keeps distinct sums distinct while spreading
  // them over the range.
  world.random().seed(plan.seed ^
                      (static_cast<std::uint32_t>(l.env) * 7919u + static_cast<std::uint32_t>(l.level)) * 2654435761u);
  AutoplayResult r = autoplayLevel(world, step, l, plan.truck.value_or(defaultTruck(l.level)), plan.stop, plan.crash);
  if (plan.save) {
    // The level's own earnings, whatever other copies saved meanwhile.
    r.cash = static_cast<std::int32_t>(plan.save->levelChange("Cash"));
    // The writes travel with the result because a worker's copy of the save data ends with its
    // process; autoplay() applies them in the parent.
    r.saved = plan.save->takeWrites();
  }
  return r;
}

using OnResult = std::function<void(std::size_t index, AutoplayResult&& r)>;

// The stop request is tested between levels here and between frames inside drive(), so an
// interrupted level still delivers a row, marked Stopped, before the loop ends.
void playSerially(World& world, const std::function<void()>& step, const AutoplayPlan& plan, const OnResult& done) {
  for (std::size_t i = 0; i < plan.levels.size(); ++i) {
    if (plan.stop && plan.stop()) break;
    done(i, playOne(world, step, plan, plan.levels[i]));
  }
}

// ---- Worker processes: each plays the levels it is handed, one at a time,
// and sends back each result; the parent hands out the next level to
// whichever worker is free, so long levels do not hold up short ones.

bool writeAll(int fd, const void* data, std::size_t n) {
  // A pipe may take fewer bytes than offered, so the loop goes on from where the last write ended;
  // a call interrupted by a signal is simply repeated.
  const char* p = static_cast<const char*>(data);
  while (n > 0) {
    const ssize_t w = ::write(fd, p, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    p += w;
    n -= static_cast<std::size_t>(w);
  }
  return true;
}

// End of file counts as failure, even part way through the data. That is how a worker notices that
// its task pipe was closed, and how the parent notices that a worker has died.
bool readAll(int fd, void* data, std::size_t n) {
  char* p = static_cast<char*>(data);
  while (n > 0) {
    const ssize_t r = ::read(fd, p, n);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    p += r;
    n -= static_cast<std::size_t>(r);
  }
  return true;
}

// A result as text: numbers in hexadecimal floating point where they are
// not whole, so that they come back bit for bit; texts with their length.
std::string encode(const AutoplayResult& r) {
  // decode() reads the fields back in exactly this order, so a field added or moved here must
  // change there too. The length before each text lets it contain spaces: the reason "countdown
  // ran out" is sent as "17 countdown ran out".
  std::ostringstream s;
  s << std::hexfloat << static_cast<int>(r.level.env) << ' ' << r.level.level << ' ' << r.truck << ' '
    << static_cast<int>(r.outcome) << ' ' << r.seconds << ' ' << r.countdown << ' ' << r.hits << ' ' << r.cash << ' '
    << static_cast<int>(r.expected) << ' ' << static_cast<int>(r.met) << ' ' << r.why.size() << ' ' << r.why << ' '
    << r.saved.size();
  for (const auto& [key, value] : r.saved) s << ' ' << key.size() << ' ' << key << ' ' << value;
  return s.str();
}

// Reads one length-prefixed text as encode() writes it. A length of 0 gives an empty string, and
// so does a length that cannot be read, since n is then 0 and the stream stays failed for decode()
// to notice.
std::string readText(std::istream& s) {
  std::size_t n = 0;
  s >> n;
  s.get();  // the space before the text
  std::string text(n, '\0');
  s.read(text.data(), static_cast<std::streamsize>(n));
  return text;
}

bool decode(const std::string& text, AutoplayResult& r) {
  std::istringstream s(text);
  int env = 0, outcome = 0, expected = 0, met = 0;
  // Taken as words and converted with strtod, because stream extraction into a double does not
  // reliably accept the hexadecimal form that encode() writes.
  std::string seconds, countdown;
  s >> env >> r.level.level >> r.truck >> outcome >> seconds >> countdown >> r.hits >> r.cash >> expected >> met;
  r.level.env = static_cast<AutoplayEnv>(env);
  r.outcome = static_cast<AutoplayOutcome>(outcome);
  r.expected = static_cast<CrashReason>(expected);
  r.met = static_cast<CrashReason>(met);
  r.seconds = std::strtod(seconds.c_str(), nullptr);
  r.countdown = std::strtod(countdown.c_str(), nullptr);
  r.why = readText(s);
  std::size_t writes = 0;
  s >> writes;
  // Testing the stream as well ends the loop at the first broken entry instead of trusting a
  // damaged count.
  for (std::size_t i = 0; i < writes && s; ++i) {
    std::string key = readText(s);
    std::int32_t value = 0;
    s >> value;
    r.saved.emplace_back(std::move(key), value);
  }
  // Reaching the end of the text along with the last number sets only the end-of-file state, so a
  // complete record still yields true.
  return static_cast<bool>(s);
}

// The life of a worker process: it reads a level index, plays it, sends the record, and repeats
// until it receives a negative index or its task pipe closes. It never returns, so the child
// cannot run on into the parent's code.
[[noreturn]] void workerLoop(int tasks, int results, World& world, const std::function<void()>& step,
                             const AutoplayPlan& plan) {
  std::int32_t index = -1;
  while (readAll(tasks, &index, sizeof index) && index >= 0) {
    const std::string record = encode(playOne(world, step, plan, plan.levels[static_cast<std::size_t>(index)]));
    // The length goes ahead of the record so that the parent knows how many bytes to read. It is
    // sent in native byte order, which both ends share because the worker is a fork of the parent.
    const std::uint32_t size = static_cast<std::uint32_t>(record.size());
    if (!writeAll(results, &size, sizeof size) || !writeAll(results, record.data(), record.size())) break;
  }
  ::_exit(0);  // no exit handlers, no flush of buffers the parent owns
}

// The parent's view of one child. Both descriptors are the parent's ends of the pipes, and
// playInWorkers closes them once the polling is over.
struct Worker {
  pid_t pid = -1;
  int tasks = -1;           // parent writes level indices
  int results = -1;         // parent reads records
  std::int32_t level = -1;  // the index it plays, -1 when idle
};

// Forks up to the given number of workers, each starting with a copy of the world as it stands
// now. When a pipe or a fork fails it makes do with those already running, and reports failure
// only if there are none.
bool startWorkers(std::vector<Worker>& workers, int jobs, World& world, const std::function<void()>& step,
                  const AutoplayPlan& plan, std::ostream& err) {
  for (int i = 0; i < jobs; ++i) {
    int toWorker[2], fromWorker[2];
    if (::pipe(toWorker) != 0) break;
    if (::pipe(fromWorker) != 0) {
      ::close(toWorker[0]);
      ::close(toWorker[1]);
      break;
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
      // The child has inherited the parent's ends of the earlier workers' pipes. If it kept them
      // open, an earlier worker would not see end of file on its task pipe when the parent closes
      // it.
      for (const Worker& w : workers) {
        ::close(w.tasks);
        ::close(w.results);
      }
      ::close(toWorker[1]);
      ::close(fromWorker[0]);
      workerLoop(toWorker[0], fromWorker[1], world, step, plan);
    }
    ::close(toWorker[0]);
    ::close(fromWorker[1]);
    // No child exists in this case, and its two ends were closed just above, so only the parent's
    // ends are left to close.
    if (pid < 0) {
      ::close(toWorker[1]);
      ::close(fromWorker[0]);
      break;
    }
    workers.push_back({pid, toWorker[1], fromWorker[0]});
  }
  if (workers.empty()) err << "hauler: --jobs: no worker process could be started: " << std::strerror(errno) << "\n";
  return !workers.empty();
}

void playInWorkers(World& world, const std::function<void()>& step, const AutoplayPlan& plan, const OnResult& done,
                   std::ostream& err) {
  std::vector<Worker> workers;
  // More workers than levels would have nothing to do: 8 jobs for 3 levels start 3 workers.
  const int jobs = static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(plan.jobs), plan.levels.size()));
  if (!startWorkers(workers, jobs, world, step, plan, err)) return;
  std::size_t next = 0;
  // Gives a worker the next unplayed level, or -1 when none is left or a stop was asked for. The
  // -1 ends the worker's loop, and as its level field it also drops the worker from the poll list.
  auto handOut = [&](Worker& w) {
    const bool more = next < plan.levels.size() && !(plan.stop && plan.stop());
    w.level = more ? static_cast<std::int32_t>(next++) : -1;
    const std::int32_t index = w.level;
    writeAll(w.tasks, &index, sizeof index);
  };
  for (Worker& w : workers) handOut(w);
  std::vector<pollfd> fds;
  bool stopSent = false;
  for (;;) {
    // A stop ends the levels being played too, where they stand.
    if (!stopSent && plan.stop && plan.stop()) {
      // Sent once and only to busy workers. The loop then carries on until each of them has
      // delivered its result or closed its pipe.
      stopSent = true;
      for (const Worker& w : workers)
        if (w.level >= 0) ::kill(w.pid, SIGTERM);
    }
    // Rebuilt on each turn, because workers go idle or die as levels finish. An empty list means
    // that nobody is playing any more, which is the normal way out.
    fds.clear();
    for (const Worker& w : workers)
      if (w.level >= 0) fds.push_back({w.results, POLLIN, 0});
    if (fds.empty()) break;
    // Waits without a time limit. A signal interrupts it with EINTR, the entries are then skipped
    // for having no events, and the stop request is looked at again at the top of the loop.
    if (::poll(fds.data(), fds.size(), -1) < 0 && errno != EINTR) break;
    for (const pollfd& p : fds) {
      // Any event counts, not just POLLIN: a worker that died may show up as a hang-up alone, and
      // the failed read below turns that into a row.
      if (!p.revents) continue;
      Worker& w = *std::find_if(workers.begin(), workers.end(), [&](const Worker& x) { return x.results == p.fd; });
      // Kept in a local because handOut() overwrites w.level with the next level before this turn
      // is over.
      const auto index = static_cast<std::size_t>(w.level);
      std::uint32_t size = 0;
      std::string record;
      AutoplayResult r;
      bool ok = readAll(w.results, &size, sizeof size);
      if (ok) {
        record.resize(size);
        ok = readAll(w.results, record.data(), size) && decode(record, r);
      }
      if (!ok) {
        // The worker died with the level: a row says so, the rest go on.
        r = AutoplayResult{};
        r.level = plan.levels[index];
        r.truck = plan.truck.value_or(defaultTruck(r.level.level));
        r.outcome = AutoplayOutcome::Failed;
        r.why = "its worker process ended";
        // Marks the dead worker idle without handing it anything, so it is neither polled nor
        // given a level again.
        w.level = -1;
        done(index, std::move(r));
        continue;
      }
      done(index, std::move(r));
      handOut(w);
    }
  }
  // Closing the task pipe comes before waitpid, so that a worker still waiting for a level sees
  // end of file and exits instead of keeping the parent waiting. The wait also reaps the child;
  // its status is not used.
  for (Worker& w : workers) {
    ::close(w.tasks);
    ::close(w.results);
    int status = 0;
    ::waitpid(w.pid, &status, 0);
  }
}

// Always plays in this process, whatever plan.jobs says: soak() measures memory after each pass,
// and levels played in workers would not show up there.
std::vector<AutoplayResult> playPlan(World& world, const std::function<void()>& step, const AutoplayPlan& plan) {
  std::vector<AutoplayResult> results;
  playSerially(world, step, plan, [&](std::size_t, AutoplayResult&& r) { results.push_back(std::move(r)); });
  return results;
}

std::size_t completedCount(const std::vector<AutoplayResult>& results) {
  return static_cast<std::size_t>(std::count_if(
      results.begin(), results.end(), [](const AutoplayResult& r) { return r.outcome == AutoplayOutcome::Completed; }));
}

// Crash test: levels that failed for the reason their scene calls for.
std::size_t crashedAsExpected(const std::vector<AutoplayResult>& results) {
  return static_cast<std::size_t>(std::count_if(results.begin(), results.end(), [](const AutoplayResult& r) {
    // A level without an expected reason is never counted, even though None would equal None.
    return r.outcome == AutoplayOutcome::Failed && r.expected != CrashReason::None && r.met == r.expected;
  }));
}

// A growth of 0 is SoakFigures' way of saying that there was no usable first figure, so it is told
// apart from real growth first.
const char* verdict(const SoakFigures& f) {
  if (!(f.growth() > 0)) return " (resident memory unknown)";
  return f.steady() ? " (steady)" : " (grew more than the allowed ratio)";
}

}  // namespace

const char* envName(AutoplayEnv env) { return info(env).name; }
const char* envScene(AutoplayEnv env) { return info(env).scene; }
std::int32_t lastLevel(AutoplayEnv env) { return info(env).lastLevel; }
// Integer division picks the class and the product gives its first truck: level 45 is in class 2
// and gets truck 6.
std::int32_t defaultTruck(std::int32_t level) { return kTrucksPerClass * (level / kLevelsPerClass); }

// Reads "all" or one environment with a list such as "city:1-3,7". On failure the output list is
// emptied, so a caller never sees the items that parsed before the bad one.
bool parseAutoplayLevels(std::string_view text, std::vector<AutoplayLevel>& out, std::string& error) {
  out.clear();
  if (text == "all") {
    for (const EnvInfo& e : kEnvs)
      for (std::int32_t l = 0; l <= e.lastLevel; ++l) out.push_back({e.env, l});
    return true;
  }
  const std::size_t colon = text.find(':');
  // Without a colon this is the whole text, which the test on colon then refuses even if it is a
  // valid environment name.
  const std::string_view name = text.substr(0, colon);
  const auto env = std::find_if(std::begin(kEnvs), std::end(kEnvs), [&](const EnvInfo& e) { return name == e.name; });
  if (colon == std::string_view::npos || env == std::end(kEnvs)) {
    error = "'" + std::string(text) + "' is not ENV:LEVELS with ENV city, offroad or parking, nor all";
  } else if (colon + 1 == text.size()) {
    error = "no levels after '" + std::string(text) + "'";
  } else {
    std::string_view rest = text.substr(colon + 1);
    bool ok = true;
    // Takes one comma-separated item per turn. A trailing comma, as in "city:1,", leaves an empty
    // last item, which parseLevelItem refuses.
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

// Loads the level's scene and brings it to the point where the truck can be driven. The order
// matters: the static choices come before the load, and the run state is read only after one step
// and the Ok button.
SceneObject* startLevel(World& world, const std::function<void()>& step, AutoplayLevel level, std::int32_t truck,
                        std::string& why) {
  MainMenu::levelNo = level.level;
  MainMenu::Carnum = truck;
  if (!world.loadSceneNow(envScene(level.env), why)) return nullptr;
  step();  // the run manager builds the level on its first frame
  pressOk(world);
  const RunState s = runState(level.env);
  if (!s.present)
    why = "the scene has no run manager";
  else if (!s.truck)
    why = "the scene has no truck " + std::to_string(truck);
  // This is nullptr in both failed cases above, since a RunState without a manager has no truck
  // either.
  return s.truck;
}

AutoplayResult autoplayLevel(World& world, const std::function<void()>& step, AutoplayLevel level, std::int32_t truck,
                             const std::function<bool()>& stop, bool crash) {
  AutoplayResult r;
  r.level = level;
  r.truck = truck;
  // Stands as Failed while the level is being started, so the early return below yields a failed
  // row carrying the reason.
  r.outcome = AutoplayOutcome::Failed;
  const std::int32_t cashBefore = world.settings().get("Cash");
  SceneObject* driven = startLevel(world, step, level, truck, r.why);
  if (!driven) return r;
  // From here TimedOut is the answer unless drive() finds a better one.
  r.outcome = AutoplayOutcome::TimedOut;
  // Read after the first step but before any driving, so it is the time the level starts with,
  // which drive() turns into its limit.
  if (const LevelRunManager* m = missionRun(level.env)) r.countdown = m->m_leftTime;
  // Needs the level already built, because it looks at the live objects. Outside a crash test it
  // stays None, which is what printAutoplayTable goes by.
  if (crash) r.expected = expectedCrash(world);
  drive(world, step, *driven, r, stop, crash);
  releaseControls(world);
  r.cash = world.settings().get("Cash") - cashBefore;
  return r;
}

void printAutoplayHeader(std::ostream& out, bool crash) {
  out << std::left << std::setw(12) << "environment" << std::right << std::setw(6) << "level" << std::setw(7) << "truck"
      << "  " << std::left << std::setw(36) << "outcome" << std::setw(16) << "seconds" << std::right << std::setw(5)
      << "hits" << std::setw(7) << "cash";
  if (crash)
    out << "  " << std::left << std::setw(10) << "expected"
        << "met";
  out << "\n";
}

// The column widths repeat those of printAutoplayHeader and must be changed together with them.
void printAutoplayRow(std::ostream& out, const AutoplayResult& r, bool crash) {
  out << std::left << std::setw(12) << envName(r.level.env) << std::right << std::setw(6) << r.level.level
      << std::setw(7) << r.truck << "  " << std::left << std::setw(36) << outcomeText(r) << std::setw(16)
      << secondsText(r) << std::right << std::setw(5) << r.hits << std::setw(7) << r.cash;
  if (crash) out << "  " << std::left << std::setw(10) << crashReasonName(r.expected) << crashReasonName(r.met);
  out << "\n";
}

void printAutoplayTable(std::ostream& out, const std::vector<AutoplayResult>& results) {
  // A crash test's rows also name the failure expected and the one met.
  const bool crash = std::any_of(results.begin(), results.end(),
                                 [](const AutoplayResult& r) { return r.expected != CrashReason::None; });
  printAutoplayHeader(out, crash);
  for (const AutoplayResult& r : results) printAutoplayRow(out, r, crash);
}

int autoplay(World& world, const std::function<void()>& step, const AutoplayPlan& plan, std::ostream& out,
             std::ostream& err) {
  if (!scenesInBuild(world, plan, err)) return 1;
  // Rows go out in level order as soon as a row and all before it are done.
  std::vector<std::optional<AutoplayResult>> arrived(plan.levels.size());
  std::vector<AutoplayResult> results;
  std::size_t finished = 0;
  // Returns to the start of the line and erases it, so that a result row does not land behind
  // leftover progress text.
  auto clearProgress = [&] {
    if (plan.progress) err << "\r\x1b[K" << std::flush;
  };
  printAutoplayHeader(out, plan.crash);
  out << std::flush;
  // Results may arrive in any order from workers, so each is parked by index and only the unbroken
  // run from the start is printed. If level 2 of the plan finishes first, it waits; once 0 is in,
  // row 0 appears, and when 1 arrives rows 1 and 2 go out together.
  const OnResult done = [&](std::size_t index, AutoplayResult&& r) {
    arrived[index] = std::move(r);
    ++finished;
    const std::size_t before = results.size();
    while (results.size() < arrived.size() && arrived[results.size()])
      results.push_back(std::move(*arrived[results.size()]));
    if (results.size() > before) {
      clearProgress();
      for (std::size_t i = before; i < results.size(); ++i) printAutoplayRow(out, results[i], plan.crash);
      out << std::flush;
    }
    if (plan.progress)
      err << "\rautoplay: " << finished << " of " << plan.levels.size() << " levels done" << std::flush;
  };
  // Flushed before any fork, since text still buffered would be copied into each child and could
  // appear twice.
  out.flush();
  err.flush();
  if (plan.jobs > 1 && plan.levels.size() > 1)
    playInWorkers(world, step, plan, done, err);
  else
    playSerially(world, step, plan, done);
  clearProgress();
  // Applied in plan order and only after the playing is over, so the resulting save data does not
  // depend on which worker was fastest.
  if (plan.save)
    for (const AutoplayResult& r : results) plan.save->apply(r.saved);
  if (plan.crash) {
    const std::size_t crashed = crashedAsExpected(results);
    out << "autoplay: " << crashed << " of " << results.size() << " levels failed as expected\n";
    // Measured against the plan and not the results, so a run that was cut short returns 1 even if
    // each level it played failed as expected.
    return crashed == plan.levels.size() ? 0 : 1;
  }
  const std::size_t completed = completedCount(results);
  out << "autoplay: " << completed << " of " << results.size() << " levels completed";
  // The second test catches a stop during the plan's final level, when the number of results
  // already equals the number of levels.
  if (results.size() < plan.levels.size() || (!results.empty() && results.back().outcome == AutoplayOutcome::Stopped))
    out << " (stopped after " << results.size() << " of " << plan.levels.size() << ")";
  out << "\n";
  return completed == plan.levels.size() ? 0 : 1;
}

// The last pass's memory divided by the first's: 200 MB growing to 210 MB gives 1.05, and a single
// pass gives 1. No figures, or a first figure that is not above zero, give 0.
double SoakFigures::growth() const {
  return residentMb.empty() || !(residentMb.front() > 0) ? 0 : residentMb.back() / residentMb.front();
}

// Unknown memory (the system did not say) is not reported as steady.
bool SoakFigures::steady() const { return growth() > 0 && growth() <= kSoakGrowthAllowed; }

// Plays the whole plan once per pass, noting resident memory after each. It returns 0 only when no
// level was left uncompleted in any pass and the memory is known and stayed within the allowed
// ratio.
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
    // Counted first, then removed, so that the table lists just the levels needing attention.
    std::erase_if(results, [](const AutoplayResult& r) { return r.outcome == AutoplayOutcome::Completed; });
    if (!results.empty()) printAutoplayTable(out, results);
  }
  if (f.residentMb.empty()) return 1;  // stopped before the first pass ended
  out << "soak: " << passes << " passes of " << plan.levels.size() << " levels, " << f.levelsNotCompleted
      << " not completed; resident " << f.residentMb.front() << " MB after pass 1, " << f.residentMb.back()
      << " MB after pass " << passes << std::setprecision(3) << ", ratio " << f.growth() << verdict(f) << "\n";
  if (figures) *figures = f;
  return f.levelsNotCompleted == 0 && f.steady() ? 0 : 1;
}

}  // namespace hauler
