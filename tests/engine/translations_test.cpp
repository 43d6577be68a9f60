// Translation tables: numbers stand in for "{}", lines are looked up one by
// one, texts without an entry stay as they are; the shipped tables load,
// English covers every text of the committed scenes and German only keys
// English has.

#include "engine/translations.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>

namespace hauler {
namespace {

namespace fs = std::filesystem;
// Three parent_path() steps turn tests/engine/translations_test.cpp into the directory above
// tests, so moving this test to another depth breaks the path.
const fs::path kContent = fs::path(__FILE__).parent_path().parent_path().parent_path() / "content";

// The directory name carries the process id, so test processes running at the same time do not
// overwrite each other's xx.json. Tests within one process reuse the name, which works because
// TearDown removes the directory after each of them.
class TranslationsTest : public ::testing::Test {
 protected:
  void SetUp() override { fs::create_directories(dir_); }
  void TearDown() override { fs::remove_all(dir_); }
  // Goes through the real loader by way of a file. A failed load records a test failure and hands
  // back an empty table, so the caller never dereferences an empty optional.
  Translations table(const std::string& json) {
    // The temporary stream closes at the end of the statement, so the file is complete before
    // load() opens it.
    std::ofstream(dir_ / "xx.json") << json;
    std::string error;
    std::optional<Translations> t = Translations::load(dir_, "xx", error);
    EXPECT_TRUE(t) << error;
    return t ? *t : Translations();
  }
  const fs::path dir_ = fs::temp_directory_path() / ("hauler_lang_" + std::to_string(::getpid()));
};

TEST_F(TranslationsTest, KeysStandANumberInForEachRunOfDigits) {
  // Digits joined by ':' or '.' form one number, so "0:20.30" becomes a single "{}", while '/'
  // separates two. A trailing '.' stays outside: "3." gives "{}.".
  const std::pair<const char*, const char*> cases[] = {
      {"Level 12", "Level {}"},
      {"Time 0:20.30  best 1:07.25", "Time {}  best {}"},
      {"Hits 1/3", "Hits {}/{}"},
      {"Needs $4500 more", "Needs ${} more"},
      {"Level complete", "Level complete"},
      {"3.", "{}."},
      {"", ""},
  };
  for (const auto& [text, key] : cases) EXPECT_EQ(Translations::keyOf(text), key) << text;
}

TEST_F(TranslationsTest, TranslatesLinesAndPutsTheNumbersBack) {
  const Translations t = table(R"({"Level {}": "Stufe {}", "Time {}  best {}": "Zeit {}, Bestzeit {}", "Ok": "Gut"})");
  // Numbers return in their order of appearance with their punctuation intact. Each line is looked
  // up alone, so the star line, which has no entry, passes through beside a translated "Stufe 4".
  const std::pair<std::string, std::string> cases[] = {
      {"Level 4", "Stufe 4"},
      {"Level 4\n\u2605\u2605\u2606", "Stufe 4\n\u2605\u2605\u2606"},
      {"Time 0:20.30  best 0:18.05", "Zeit 0:20.30, Bestzeit 0:18.05"},
      {"Ok", "Gut"},
      {"Not in the table", "Not in the table"},
      {"Ok\nOk", "Gut\nGut"},
  };
  for (const auto& [text, shown] : cases) EXPECT_EQ(t.translate(text), shown) << text;
  EXPECT_EQ(Translations().translate("Level 4"), "Level 4");
}

TEST_F(TranslationsTest, BadTablesAreRefusedWithTheirFile) {
  std::string error;
  EXPECT_FALSE(Translations::load(dir_, "absent", error));
  EXPECT_NE(error.find("absent.json"), std::string::npos) << error;
  const std::pair<const char*, const char*> cases[] = {
      {"[1, 2]", "a language table is an object of texts"},
      {R"({"Ok": 3})", "the translation of 'Ok' is not a text"},
      {"{", "xx.json"},
  };
  for (const auto& [json, message] : cases) {
    // Opening the stream truncates the file, so each case replaces the table of the one before.
    std::ofstream(dir_ / "xx.json") << json;
    EXPECT_FALSE(Translations::load(dir_, "xx", error)) << json;
    EXPECT_NE(error.find(message), std::string::npos) << error;
  }
}

// The texts of the committed scenes, as the tables key them.
std::set<std::string> sceneTextKeys() {
  std::set<std::string> keys;
  // A std::function rather than auto, because the lambda has to capture itself by reference to
  // recurse.
  std::function<void(const nlohmann::json&)> walk = [&](const nlohmann::json& o) {
    if (o.is_object()) {
      const std::string type = o.value("type", "");
      if ((type == "TextLabel" || type == "ButtonWidget") && o.contains("fields"))
        for (const char* field : {"text", "label"})
          if (o["fields"].contains(field) && o["fields"][field].is_string()) {
            std::string text = o["fields"][field];
            // For "Level 4\nOk" the first pass takes positions 0 to 6 and the second starts at 8.
            // There find() returns npos, so substr() runs to the end of the text; start then wraps
            // to 0, but the condition has already ended the loop.
            for (std::size_t start = 0, end = 0; end != std::string::npos; start = end + 1) {
              end = text.find('\n', start);
              const std::string key = Translations::keyOf(text.substr(start, end - start));
              // A key without a letter, such as the "{}" made from "12", has nothing to translate
              // and is not demanded of the tables.
              if (std::any_of(key.begin(), key.end(),
                              [](char c) { return std::isalpha(static_cast<unsigned char>(c)); }))
                keys.insert(key);
            }
          }
      for (const auto& [k, v] : o.items()) walk(v);
    } else if (o.is_array()) {
      for (const auto& v : o) walk(v);
    }
  };
  for (const auto& entry : fs::directory_iterator(kContent / "scenes")) {
    std::ifstream in(entry.path());
    walk(nlohmann::json::parse(in));
  }
  return keys;
}

TEST_F(TranslationsTest, TheShippedTablesCoverTheGame) {
  std::string error;
  std::optional<Translations> english;
  for (const Language& l : languages()) {
    std::optional<Translations> t = Translations::load(kContent / "lang", l.code, error);
    ASSERT_TRUE(t) << error;
    // Moving is fine here because t has been checked and is not used again in this pass.
    if (l.code == "en") english = std::move(t);
  }
  ASSERT_TRUE(english);
  for (const std::string& key : sceneTextKeys())
    EXPECT_TRUE(english->has(key)) << "'" << key
                                   << "' is not in content/lang/en.json (python3 tools/lang_texts.py --update)";
  // Reads the raw JSON next to the loaded table, since the two loops below have to iterate over
  // the entries.
  auto table = [](const char* code) {
    std::ifstream in(kContent / "lang" / (std::string(code) + ".json"));
    return nlohmann::json::parse(in);
  };
  const nlohmann::json en = table("en"), de = table("de");
  // This loop and the next check opposite directions; together they make the key sets of both
  // languages equal.
  for (const auto& [key, value] : de.items())
    EXPECT_TRUE(english->has(key)) << "de.json: '" << key << "' is no English text";
  // German is complete: every English text has its translation.
  for (const auto& [key, value] : en.items())
    EXPECT_TRUE(de.contains(key) && !de[key].get<std::string>().empty()) << "de.json has no '" << key << "'";
  EXPECT_EQ(languages()[0].code, "en");
}

}  // namespace
}  // namespace hauler
