// Game text settings: web addresses and ad ids come from the content
// folder's settings file; a bad file is refused whole.

#include "engine/game_settings.h"

#include <gtest/gtest.h>

namespace hauler {
namespace {

TEST(GameSettings, ReadsTextSettingsAndLaterFilesOverride) {
  GameConfig config;
  std::string error;
  ASSERT_TRUE(parseGameSettings(R"({"url.store_page": "https://a.example/", "ads.id": "x"})", "base", config, error));
  ASSERT_TRUE(parseGameSettings(R"({"ads.id": "y"})", "override", config, error));
  EXPECT_EQ(config.text("url.store_page"), "https://a.example/");
  EXPECT_EQ(config.text("ads.id"), "y");
  EXPECT_FALSE(config.text("absent"));
}

TEST(GameSettings, BadFilesAreRefusedWholeWithTheirReason) {
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"not json", "f: expected a JSON object of text settings"},
      {"[1]", "f: expected a JSON object of text settings"},
      {R"({"a": "kept?", "b": 3})", "f: setting 'b' must be text"},
  };
  for (const auto& c : cases) {
    GameConfig config;
    std::string error;
    EXPECT_FALSE(parseGameSettings(c.text, "f", config, error)) << c.text;
    EXPECT_EQ(error, c.message);
    EXPECT_FALSE(config.text("a"));  // nothing of a bad file is taken
  }
}

TEST(GameSettings, AMissingOptionalFileIsFineAndAMissingRequiredOneIsNot) {
  GameConfig config;
  std::string error;
  EXPECT_TRUE(loadGameSettings("/nonexistent/settings.json", config, error, true));
  EXPECT_FALSE(loadGameSettings("/nonexistent/settings.json", config, error, false));
  EXPECT_EQ(error, "/nonexistent/settings.json: the content folder cannot be used: No such file or directory");
}

}  // namespace
}  // namespace hauler
