// Recorded runs: the autopilot's run of a level is recorded, played back
// headless and ends the same, truck in the same place; recordings of other
// content, of another build, or malformed, are refused with a clear error.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "app/options.h"
#include "app/replay_run.h"
#include "engine/replay.h"

namespace hauler {
namespace {

namespace fs = std::filesystem;
// Three steps up from this source file, through tests/app and tests, reach the project root.
// Moving the file to another depth breaks this path.
const fs::path kContent = fs::path(__FILE__).parent_path().parent_path().parent_path() / "content";

// Googletest builds a new fixture object for each test, so the streams start empty and the folder
// is made and removed around every test. Tests in one process share the folder name, which is why
// the removal matters.
class ReplayScenario : public ::testing::Test {
 protected:
  void SetUp() override { fs::create_directories(dir_); }
  void TearDown() override { fs::remove_all(dir_); }

  // The list is taken by value because the content folder is appended to it. The check is an
  // EXPECT, since ASSERT cannot be used in a function that returns a value.
  Options parsed(std::vector<std::string> args) {
    args.push_back("--content");
    args.push_back(kContent.string());
    const ParseResult r = parseOptions(args);
    EXPECT_EQ(r.error, "");
    return r.options;
  }
  // Uses streams of its own, so out_ and err_ hold only what the last replay wrote. Anything on
  // the error stream fails the test even if the status is 0.
  int record(const std::string& level, const fs::path& file) {
    std::ostringstream out, err;
    const int status = runRecorded(parsed({"--autoplay", level, "--record", file.string()}), out, err);
    EXPECT_EQ(err.str(), "");
    return status;
  }
  int replay(const fs::path& file, const fs::path& content = kContent) {
    // Several tests replay more than once. Without clearing, a message left by an earlier replay
    // could satisfy a later search.
    out_.str("");
    err_.str("");
    Options o = parsed({"--replay", file.string()});
    // Set after parsing, because parsed() always names the project's content folder and a test may
    // want to replay against another one.
    o.contentDir = content.string();
    return runReplay(o, out_, err_);
  }
  nlohmann::json readJson(const fs::path& file) {
    std::ifstream in(file);
    return nlohmann::json::parse(in);
  }
  // Opening truncates the old recording, and the temporary stream closes at the end of the
  // statement, so a replay that follows reads the complete new file.
  void writeJson(const fs::path& file, const nlohmann::json& j) { std::ofstream(file) << j.dump(); }

  const fs::path dir_ = fs::temp_directory_path() / ("hauler_replay_" + std::to_string(::getpid()));
  std::ostringstream out_, err_;
};

TEST_F(ReplayScenario, ARecordedLevelPlaysBackToTheSameEnd) {
  for (const char* level : {"city:0", "parking:3"}) {
    const fs::path file = dir_ / "run.json";
    ASSERT_EQ(record(level, file), 0) << level;
    std::string why;
    const std::optional<Replay> recorded = Replay::read(file, why);
    ASSERT_TRUE(recorded) << why;
    EXPECT_EQ(recorded->end.outcome, "completed") << level;
    // The recording carries the id of the build that made it. A replay is refused when that id
    // differs, as the "another build" case below shows.
    EXPECT_EQ(recorded->engine, engineId());
    EXPECT_FALSE(recorded->frames.empty());

    EXPECT_EQ(replay(file), 0) << level << ": " << err_.str();
    EXPECT_NE(out_.str().find(": completed, truck at "), std::string::npos) << out_.str();
    EXPECT_NE(out_.str().find("replay: as recorded\n"), std::string::npos) << out_.str();
  }
}

TEST_F(ReplayScenario, ChangedInputEndsOtherwiseAndSaysSo) {
  const fs::path file = dir_ / "run.json";
  ASSERT_EQ(record("city:0", file), 0);
  nlohmann::json j = readJson(file);
  // From frame 1 on, no gas: the truck stays near the start.
  for (auto& f : j["frames"])
    if (f.contains("axes") && f["axes"].contains("Vertical")) f["axes"]["Vertical"] = 0.0;
  writeJson(file, j);
  // Only axis values changed, so the file still passes the build, content and format checks and is
  // played to its end. Refusals return 1 as well, so it is the message that shows the run was
  // played and compared.
  EXPECT_EQ(replay(file), 1);
  EXPECT_NE(err_.str().find("the run ended otherwise than recorded (completed, truck at "), std::string::npos)
      << err_.str();
}

TEST_F(ReplayScenario, RecordingsThatDoNotFitAreRefused) {
  const fs::path file = dir_ / "run.json";
  ASSERT_EQ(record("city:0", file), 0);
  // Kept unchanged, so that each case below starts from a valid recording and breaks just one
  // thing.
  const nlohmann::json good = readJson(file);

  // Another build's content: one scene changed by a byte.
  const fs::path other = dir_ / "content";
  fs::create_directories(other);
  fs::copy(kContent / "build.json", other / "build.json");
  fs::copy(kContent / "settings.json", other / "settings.json");
  fs::copy(kContent / "scenes", other / "scenes");
  // A trailing space leaves the JSON valid and its meaning the same, so only the content hash can
  // tell this copy from the original.
  std::ofstream(other / "scenes" / "GamePlay.json", std::ios::app) << " ";
  EXPECT_EQ(replay(file, other), 1);
  EXPECT_NE(err_.str().find("the replay was recorded with other game content (hash "), std::string::npos) << err_.str();

  struct Case {
    const char* what;
    std::function<void(nlohmann::json&)> change;
    const char* message;
  };
  // Each change is made in place and each message is a fragment of the full error. Some rows sit
  // on a boundary: version 3 is the first one too new, and a frame numbered frameCount is one past
  // the last, so with a count of 100 the frames run from 0 to 99. In a button entry, slot 1 is the
  // button's name and slot 2 the action.
  const Case cases[] = {
      {"another build", [](nlohmann::json& j) { j["engine"] = "hauler-0.1.0 Emscripten-wasm32 clang-17.0 bullet-324"; },
       "the replay was recorded by another build (hauler-0.1.0 Emscripten-wasm32"},
      {"not a replay", [](nlohmann::json& j) { j["format"] = "something"; }, "is not a hauler replay"},
      {"newer format", [](nlohmann::json& j) { j["version"] = 3; },
       "has format version 3; this build reads versions 1 to 2"},
      {"bad random state", [](nlohmann::json& j) { j["start"]["random"] = "12 34"; }, "random state that is not one"},
      {"bad ad action", [](nlohmann::json& j) { j["frames"][0]["ads"] = {"tap"}; }, "unknown ad action 'tap'"},
      {"keys held after the start", [](nlohmann::json& j) { j["frames"][1]["held"] = {"W"}; },
       "keys held at the start"},
      {"frames out of order", [](nlohmann::json& j) { j["frames"][1]["f"] = 0; }, "out of order"},
      {"frame past the end", [](nlohmann::json& j) { j["frames"].back()["f"] = j["frameCount"]; }, "out of order"},
      {"missing field", [](nlohmann::json& j) { j.erase("start"); }, "is malformed"},
      {"bad button action", [](nlohmann::json& j) { j["frames"][0]["buttons"][0][2] = "tap"; },
       "unknown button action"},
      {"button not in the scene", [](nlohmann::json& j) { j["frames"][0]["buttons"][0][1] = "Nope"; },
       "the recorded button 'Nope' is not in the scene"},
  };
  for (const Case& c : cases) {
    nlohmann::json j = good;
    c.change(j);
    writeJson(file, j);
    EXPECT_EQ(replay(file), 1) << c.what;
    EXPECT_NE(err_.str().find(c.message), std::string::npos) << c.what << ": " << err_.str();
  }
  // Text that does not parse gives the same "is malformed" error as a missing field, while an
  // absent file gets a message of its own.
  std::ofstream(file) << "{ not json";
  EXPECT_EQ(replay(file), 1);
  EXPECT_NE(err_.str().find("is malformed"), std::string::npos) << err_.str();
  EXPECT_EQ(replay(dir_ / "absent.json"), 1);
  EXPECT_NE(err_.str().find("cannot read the replay"), std::string::npos) << err_.str();
}

TEST(ReplayOptions, RecordAndReplayNeedTheirCompanions) {
  // The messages are matched as fragments. With the autopilot, --record takes exactly one level:
  // city:0-1 names two and is refused for that, while city:0 is refused only because of its
  // --data-dir.
  const std::pair<std::vector<std::string>, const char*> cases[] = {
      {{"--record", "r.json", "--headless"}, "option --record records a player in a window, or the autopilot"},
      {{"--record", "r.json", "--autoplay", "city:0-1"}, "option --record needs --autoplay with one level"},
      {{"--record", "r.json", "--autoplay", "city:0", "--data-dir", "d"}, "cannot be combined with --data-dir"},
      {{"--replay", "r.json", "--autoplay", "city:0"}, "option --replay cannot be combined with --autoplay"},
  };
  for (const auto& [args, message] : cases)
    EXPECT_NE(parseOptions(args).error.find(message), std::string::npos) << parseOptions(args).error;
  // --replay needs no other option beside it.
  EXPECT_EQ(parseOptions({"--replay", "r.json"}).options.replay, "r.json");
  // In a window, a player's run, on the player's own save data.
  EXPECT_EQ(parseOptions({"--record", "r.json", "--data-dir", "d"}).error, "");
}

}  // namespace
}  // namespace hauler
