// --log-level and --version on the command line, what the command line ends
// the run with, and which log lines each level lets through to standard error.

#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/options.h"
#include "app/run.h"

namespace hauler {
namespace {

TEST(LogOptions, ReadsEveryLevelAndRefusesOthers) {
  const std::pair<const char*, LogLevel> cases[] = {
      {"quiet", LogLevel::Quiet}, {"warning", LogLevel::Warning}, {"info", LogLevel::Info}, {"debug", LogLevel::Debug}};
  for (const auto& [name, level] : cases) {
    // Each accepted name is checked together with the level it maps to, so two names swapped in
    // the parser would fail here.
    const ParseResult r = parseOptions({"--log-level", name});
    EXPECT_EQ(r.error, "") << name;
    EXPECT_EQ(r.options.logLevel, level) << name;
  }
  // Without the option no level is set at all, which differs from having chosen quiet.
  EXPECT_FALSE(parseOptions({}).options.logLevel);
  EXPECT_EQ(parseOptions({"--log-level", "loud"}).error,
            "option --log-level: 'loud' is not one of quiet, warning, info, debug");
  EXPECT_EQ(parseOptions({"--log-level"}).error, "option --log-level needs a value");
}

TEST(LogOptions, VersionIsAnOptionOfItsOwn) {
  EXPECT_TRUE(parseOptions({"--version"}).options.version);
  // Searching backwards from position 0 can match only at the very start, so a result of 0 means
  // the line begins with this prefix.
  EXPECT_EQ(versionLine().rfind("hauler ", 0), 0u);
  EXPECT_NE(usage().find("--version"), std::string::npos);
  EXPECT_NE(usage().find("--log-level LEVEL"), std::string::npos);
}

// Both front-ends (desktop and browser) start with readCommandLine.
TEST(CommandLine, HelpVersionAndBadOptionsEndTheRunWithTheirText) {
  // An empty status means the run goes on; a number is the exit status to end with. Help and
  // version end with 0 and write to out, bad options end with 2 and write to err.
  struct Case {
    std::vector<std::string> args;
    std::optional<int> status;
    std::string out, err;
  };
  // A bad option wins over --help: with --bogus after it the status is 2 and no usage text is
  // printed.
  const Case cases[] = {
      {{"--help"}, 0, usage(), ""},
      {{"--version"}, 0, versionLine() + "\n", ""},
      {{"--help", "--bogus"}, 2, "", "hauler: unknown option '--bogus' (see --help)\n"},
      {{"--seed", "x"}, 2, "", "hauler: option --seed: 'x' is not a whole number from 0 to 4294967295\n"},
      {{"--seed", "7"}, std::nullopt, "", ""},
  };
  for (const Case& c : cases) {
    // Fresh streams for each case, so that the exact comparisons below see only this call's text.
    std::ostringstream out, err;
    const CommandLine line = readCommandLine(c.args, out, err);
    EXPECT_EQ(line.exitStatus, c.status) << c.args.front();
    EXPECT_EQ(out.str(), c.out) << c.args.front();
    EXPECT_EQ(err.str(), c.err) << c.args.front();
  }
  // When the run goes on, the parsed options have to come back with the result, here the seed 7.
  std::ostringstream out, err;
  EXPECT_EQ(readCommandLine({"--seed", "7"}, out, err).options.seed, 7u);
}

TEST(LogOptions, EachLevelShowsItsLinesAndThoseAboveIt) {
  const LogLine lines[] = {{LogLine::Level::Plain, "HandleAdLoaded event received"},
                           {LogLine::Level::Warning, "The ad did not finish due to an error."},
                           {LogLine::Level::Diagnostic, "GameManager 'gm': field 'Levels' is empty"},
                           {LogLine::Level::Trace, "No: 3"}};
  // Warning and diagnostic lines both appear from the warning level up, plain lines from info up
  // and without a prefix, trace lines only at debug. The lines keep the order in which they were
  // logged, so at info the plain line comes first.
  const std::pair<LogLevel, const char*> cases[] = {
      {LogLevel::Quiet, ""},
      {LogLevel::Warning,
       "warning: The ad did not finish due to an error.\ndiagnostic: GameManager 'gm': field 'Levels' is empty\n"},
      {LogLevel::Info,
       "HandleAdLoaded event received\nwarning: The ad did not finish due to an error.\n"
       "diagnostic: GameManager 'gm': field 'Levels' is empty\n"},
      {LogLevel::Debug,
       "HandleAdLoaded event received\nwarning: The ad did not finish due to an error.\n"
       "diagnostic: GameManager 'gm': field 'Levels' is empty\ntrace: No: 3\n"},
  };
  for (const auto& [level, expected] : cases) {
    std::ostringstream out;
    const DebugLog::Sink sink = printLogLines(out, level);
    for (const LogLine& l : lines) sink(l);
    EXPECT_EQ(out.str(), expected) << static_cast<int>(level);
  }
}

}  // namespace
}  // namespace hauler
