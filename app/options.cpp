/*
 * Turns the command line into an Options value or one error message. parseOptions walks the
 * arguments once, passing values through the small parsers before it, and then checks which
 * options may stand together. The first error ends the walk and skips the remaining checks, so a
 * single problem is reported at a time. readCommandLine wraps this for the front ends and turns an
 * error, --help or --version into text and an exit status.
 */
#include "app/options.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <locale>
#include <ostream>
#include <sstream>
#include <string_view>
#include <utility>

#ifndef HAULER_VERSION
// Used when the build defines no version; --version then prints "hauler unknown".
#define HAULER_VERSION "unknown"
#endif

namespace hauler {

namespace {

// The message for a bad --soak spells this limit out as text, so the two have to change together.
constexpr std::int32_t kMaxSoakPasses = 1000;

// Numbers on the command line are plain decimal: digits, and for seconds an
// optional fraction; no sign, spaces, hexadecimal or exponent.
bool isPlainDecimal(const std::string& text, bool fraction) {
  // Where no fraction is allowed the point is not looked for: "3.5" then stays whole and fails the
  // digit test.
  const std::size_t point = fraction ? text.find('.') : std::string::npos;
  const std::string whole = text.substr(0, point);
  // Without a point, "1" stands in for the fraction so that the digit test passes. With one, both
  // halves need digits: "2.5" passes, "2." and ".5" fail on an empty half, and "1.2.3" fails
  // because its second half is "2.3".
  const std::string part = point == std::string::npos ? "1" : text.substr(point + 1);
  const auto digits = [](const std::string& t) {
    return !t.empty() && std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  return digits(whole) && digits(part);
}

// Accepts 0 to 1000000. No lower bound is tested, since isPlainDecimal has already refused a sign.
bool parseSeconds(const std::string& text, double& out) {
  if (!isPlainDecimal(text, true)) return false;
  // A stream in the classic locale rather than from_chars: the web build's
  // standard library has no from_chars for floating point.
  std::istringstream in(text);
  // The classic locale reads "2.5" with a point, whatever locale the process has set.
  in.imbue(std::locale::classic());
  in >> out;
  // Reaching the end of the stream shows that the whole text was used. An out above the limit has
  // already been written by then, so callers must look at the result first.
  return !in.fail() && in.eof() && out <= 1e6;
}

// The type of out sets the upper limit: from_chars reports a number that does not fit, so
// 4294967296 is refused for a std::uint32_t, and out keeps its old value.
template <class T>
bool parseWhole(const std::string& text, T& out) {
  if (!isPlainDecimal(text, false)) return false;
  const char* end = text.data() + text.size();
  auto [p, ec] = std::from_chars(text.data(), end, out);
  return ec == std::errc() && p == end;
}

bool parseSeed(const std::string& text, std::uint32_t& out) { return parseWhole(text, out); }

// Checks the form and the range of the number only, not whether such a truck exists.
bool parseTruck(const std::string& text, std::int32_t& out) { return parseWhole(text, out); }

// Also written out in the message for a bad --jobs.
constexpr std::int32_t kMaxJobs = 256;

// Zero is refused rather than read as "choose for me": leaving the option out is what selects one
// process per core.
bool parseJobs(const std::string& text, std::int32_t& out) {
  return parseWhole(text, out) && out >= 1 && out <= kMaxJobs;
}

// Zero is refused because a soak of 0 in Options means that the option was not given.
bool parsePasses(const std::string& text, std::int32_t& out) {
  return parseWhole(text, out) && out >= 1 && out <= kMaxSoakPasses;
}

// Names are matched exactly, so "Info" is refused. The usage text and the error message list the
// same four names and need the same change as this table.
constexpr std::array<std::pair<std::string_view, LogLevel>, 4> kLogLevels{
    {{"quiet", LogLevel::Quiet}, {"warning", LogLevel::Warning}, {"info", LogLevel::Info}, {"debug", LogLevel::Debug}}};

// Leaves out unset when the name is unknown, so the run's own default is not replaced.
bool parseLogLevel(const std::string& text, std::optional<LogLevel>& out) {
  for (const auto& [name, level] : kLogLevels)
    if (text == name) {
      out = level;
      return true;
    }
  return false;
}

}  // namespace

std::string versionLine() { return std::string("hauler ") + HAULER_VERSION; }

// Written by hand: a new option needs its lines here as well as its branch in parseOptions, and a
// changed default has to be corrected in both places.
std::string usage() {
  return "usage: hauler [options]\n"
         "  --help             show this help and exit\n"
         "  --version          show the game's version and exit\n"
         "  --headless         run without a window (the default when there is no display)\n"
         "  --windowed         open a window, or fail when none can be opened\n"
         "  --fullscreen       play full screen instead of in a 1280x720 window\n"
         "  --screenshot FILE  with a window: write its last frame to the PNG FILE and exit\n"
         "                     (after --seconds S of game time, or after the first frame)\n"
         "  --stats            with a window: print frame-time and memory figures on exit\n"
         "  --scene NAME       start in this scene of the build instead of the first\n"
         "  --seconds S        stop after S seconds of game time (headless default: 10;\n"
         "                     a window stays open until closed)\n"
         "  --data-dir DIR     keep the save data in DIR instead of the user's data folder\n"
         "  --content DIR      read the game's scenes and assets from DIR\n"
         "  --seed N           seed of the game's random numbers (default 1)\n"
         "  --autoplay ENV:LEVELS\n"
         "                     let the autopilot play levels headless and print a table of how\n"
         "                     each went (exit status 0 only if every level completed); ENV is\n"
         "                     city, offroad or parking, LEVELS like 0-59 or 3,7; or 'all'.\n"
         "                     Save data stays in memory unless --data-dir is given\n"
         "  --level ENV:N      start in level N of ENV (city, offroad or parking) with its\n"
         "                     briefing dismissed, for example --level city:25 --truck 3\n"
         "  --truck N          with --autoplay or --level: drive truck N (default: the first\n"
         "                     truck of each level's class, 0, 3 or 6)\n"
         "  --jobs N           with --autoplay: play N levels at once in worker processes\n"
         "                     (default: one per core); the table and the save data come out\n"
         "                     as with --jobs 1\n"
         "  --soak N           with --autoplay: play the levels N times over in one run and\n"
         "                     print the resident memory after each pass (exit status 0 only\n"
         "                     if every level completed and the last pass used at most 5%\n"
         "                     more memory than the first)\n"
         "  --crash            with --autoplay: drive each level into what its rules punish\n"
         "                     (obstacles, animals and walking figures, traffic; otherwise let\n"
         "                     the countdown run out); the table names the failure expected\n"
         "                     from the level's scene and the one met (exit status 0 only if\n"
         "                     every level failed as expected)\n"
         "  --record FILE      with --autoplay of one level: write the run's input, frame by\n"
         "                     frame, to FILE (with the seed, the level, the content's hash and\n"
         "                     the build's id)\n"
         "  --replay FILE      play a recorded run back headless and check that it ends as\n"
         "                     recorded; a recording of another build or content is refused\n"
         "  --log-level LEVEL  how much of the game's log goes to standard error: quiet,\n"
         "                     warning, info or debug (default: info; warning with --autoplay)\n";
}

// A repeated --scene or --seed keeps its last value, and a switch such as --stats stays on once
// given. The options are fit to use only while error is empty.
ParseResult parseOptions(const std::vector<std::string>& args) {
  ParseResult r;
  // Returns the argument after option i and moves i onto it, so that the loop does not read the
  // value as an option next. A missing or empty value sets the error and gives null. Other text is
  // taken as it is, even when it begins with dashes.
  auto value = [&](std::size_t& i, const std::string& name) -> const std::string* {
    if (i + 1 >= args.size() || args[i + 1].empty()) {
      r.error = "option " + name + " needs a value";
      return nullptr;
    }
    return &args[++i];
  };
  for (std::size_t i = 0; i < args.size() && r.error.empty(); ++i) {
    // Refers to the option's own element, so the name stays right in messages after value() has
    // moved i on.
    const std::string& a = args[i];
    if (a == "--help" || a == "-h") {
      // Only noted here. The walk goes on, so a bad option after --help still ends in an error.
      r.options.help = true;
    } else if (a == "--version") {
      r.options.version = true;
    } else if (a == "--log-level") {
      if (auto v = value(i, a)) {
        if (!parseLogLevel(*v, r.options.logLevel))
          r.error = "option --log-level: '" + *v + "' is not one of quiet, warning, info, debug";
      }
    } else if (a == "--record") {
      if (auto v = value(i, a)) r.options.record = *v;
    } else if (a == "--replay") {
      if (auto v = value(i, a)) r.options.replay = *v;
    } else if (a == "--headless") {
      r.options.headless = true;
    } else if (a == "--windowed") {
      r.options.windowed = true;
    } else if (a == "--fullscreen") {
      r.options.fullscreen = true;
    } else if (a == "--stats") {
      r.options.stats = true;
    } else if (a == "--screenshot") {
      if (auto v = value(i, a)) r.options.screenshot = *v;
    } else if (a == "--scene") {
      if (auto v = value(i, a)) r.options.scene = *v;
    } else if (a == "--seconds") {
      // Parsed into a local first, so options.seconds is set by an accepted value only. Unset and
      // 0 mean different things: no limit given, and a limit of no seconds.
      double s = 0;
      if (auto v = value(i, a)) {
        if (parseSeconds(*v, s))
          r.options.seconds = s;
        else
          r.error = "option --seconds: '" + *v + "' is not a number of seconds from 0 to 1000000";
      }
    } else if (a == "--data-dir") {
      if (auto v = value(i, a)) r.options.dataDir = *v;
    } else if (a == "--content") {
      if (auto v = value(i, a)) r.options.contentDir = *v;
    } else if (a == "--seed") {
      if (auto v = value(i, a)) {
        if (!parseSeed(*v, r.options.seed))
          r.error = "option --seed: '" + *v + "' is not a whole number from 0 to 4294967295";
      }
    } else if (a == "--autoplay") {
      std::string why;
      if (auto v = value(i, a)) {
        if (!parseAutoplayLevels(*v, r.options.autoplay, why)) r.error = "option --autoplay: " + why;
      }
    } else if (a == "--level") {
      std::string why;
      // The autoplay syntax is reused and can name several levels, so the count is checked
      // afterwards: "city:25" gives one level and is taken, "city:3,7" gives two and is refused.
      std::vector<AutoplayLevel> levels;
      if (auto v = value(i, a)) {
        if (!parseAutoplayLevels(*v, levels, why))
          r.error = "option --level: " + why;
        else if (levels.size() != 1)
          r.error = "option --level: '" + *v + "' is not one level such as city:25";
        else
          r.options.level = levels.front();
      }
    } else if (a == "--truck") {
      std::int32_t n = 0;
      if (auto v = value(i, a)) {
        if (parseTruck(*v, n))
          r.options.truck = n;
        else
          r.error = "option --truck: '" + *v + "' is not a truck number from 0 to 2147483647";
      }
    } else if (a == "--crash") {
      r.options.crash = true;
    } else if (a == "--jobs") {
      std::int32_t n = 0;
      if (auto v = value(i, a)) {
        if (parseJobs(*v, n))
          r.options.jobs = n;
        else
          r.error = "option --jobs: '" + *v + "' is not a number of worker processes from 1 to 256";
      }
    } else if (a == "--soak") {
      if (auto v = value(i, a)) {
        // Parsed straight into the options. A number such as 2000 is left there when refused, but
        // the error set with it keeps the run from starting.
        if (!parsePasses(*v, r.options.soak))
          r.error = "option --soak: '" + *v + "' is not a number of passes from 1 to 1000";
      }
    } else {
      r.error = "unknown option '" + a + "' (see --help)";
    }
  }
  // From here on options are checked against each other. This waits until all are read, so that
  // "--truck 3 --level city:25" works as well as the reverse order.
  if (r.error.empty() && r.options.truck && r.options.autoplay.empty() && !r.options.level)
    r.error = "option --truck needs --autoplay or --level";
  // Each of the three decides where play starts, so --level cannot share the run with either of
  // the others.
  if (r.error.empty() && r.options.level && (!r.options.autoplay.empty() || !r.options.scene.empty()))
    r.error = "option --level cannot be combined with --autoplay or --scene";
  if (r.error.empty() && r.options.soak > 0 && r.options.autoplay.empty()) r.error = "option --soak needs --autoplay";
  if (r.error.empty() && r.options.jobs && r.options.autoplay.empty()) r.error = "option --jobs needs --autoplay";
  // Tested by presence, not by number: even --jobs 1 is refused beside --soak or --record.
  if (r.error.empty() && r.options.jobs && (r.options.soak > 0 || !r.options.record.empty()))
    r.error = "option --jobs cannot be combined with --soak or --record, which play in one process";
  if (r.error.empty() && r.options.crash && r.options.autoplay.empty()) r.error = "option --crash needs --autoplay";
  if (r.error.empty() && r.options.crash && r.options.soak > 0)
    r.error = "option --crash cannot be combined with --soak";
  // A size other than 1 covers both cases: no --autoplay at all, and one that names several
  // levels.
  if (r.error.empty() && !r.options.record.empty() && r.options.autoplay.size() != 1)
    r.error = "option --record needs --autoplay with one level, such as city:3";
  // A replay always starts from an empty store, so a recording that began with a player's save
  // data could not be repeated.
  if (r.error.empty() && !r.options.record.empty() &&
      (!r.options.dataDir.empty() || r.options.soak > 0 || r.options.crash))
    r.error = "option --record plays from empty save data; it cannot be combined with --data-dir, --soak or --crash";
  // The recording brings its own scene, level, truck and seed.
  if (r.error.empty() && !r.options.replay.empty() && (!r.options.autoplay.empty() || !r.options.record.empty()))
    r.error = "option --replay cannot be combined with --autoplay or --record";
  // A screenshot is taken from a window, so it contradicts --headless just as --windowed does.
  if (r.error.empty() && r.options.headless && (r.options.windowed || !r.options.screenshot.empty()))
    r.error = "option --headless cannot be combined with --windowed or --screenshot";
  return r;
}

CommandLine readCommandLine(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  ParseResult parsed = parseOptions(args);
  // Only the options are moved out; parsed.error is a separate member and is still read below.
  CommandLine line{std::move(parsed.options), std::nullopt};
  // An error outranks --help, and --help outranks --version when both are given. With none of them
  // exitStatus stays empty, which tells the front end to go on.
  if (!parsed.error.empty()) {
    err << "hauler: " << parsed.error << "\n";
    line.exitStatus = 2;
  } else if (line.options.help) {
    out << usage();
    line.exitStatus = 0;
  } else if (line.options.version) {
    out << versionLine() << "\n";
    line.exitStatus = 0;
  }
  return line;
}

}  // namespace hauler
