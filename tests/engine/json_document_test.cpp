// The scene files' JSON reader: it accepts and refuses what nlohmann's
// parser does and reads the same values (each case goes through the json
// fuzzer's own check), names the place of a syntax fault, and walks its
// values as the scene loader does.

#include "engine/json_document.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "fuzz/json_document_target.h"

namespace hauler {
namespace {

// Three parent_path() calls strip the file name, "engine" and "tests" from this source file's
// path, which leaves the project root. Moving this file a folder deeper or higher needs a call
// more or less here.
const std::filesystem::path kContent =
    std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "content";

// One row of the table: a text to parse and whether the reader must take it.
struct JsonCase {
  const char* what;
  // A std::string rather than a char pointer, because some rows hold a NUL byte and their length
  // must survive it.
  std::string text;
  bool accepted;
};

class JsonAgainstNlohmann : public ::testing::TestWithParam<JsonCase> {};

// Two separate checks. The fuzz target returns an empty string when it finds nothing wrong, and
// the direct parse then pins the verdict itself, so that two parsers changing their minds together
// would still fail the row.
TEST_P(JsonAgainstNlohmann, AcceptsRefusesAndReadsAlike) {
  const JsonCase& c = GetParam();
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(c.text.data());
  EXPECT_EQ(fuzz::jsonDocumentTarget(bytes, c.text.size()), "");
  JsonDocument doc;
  std::string error;
  // The fuzzer's limits apply here, not the game's. The rows with 12 and 13 nested arrays sit on
  // either side of the depth limit, so a change of fuzz::kJsonDepth needs a change of those two
  // rows.
  EXPECT_EQ(doc.parse(c.text, "T", error, fuzz::kJsonDepth, fuzz::kJsonValues), c.accepted) << error;
}

// Rows with a NUL byte give their length by hand. Without the 7, "{}\0junk" would be cut to "{}",
// which is valid, and the row would test nothing about the bytes after the NUL.
INSTANTIATE_TEST_SUITE_P(
    Table, JsonAgainstNlohmann,
    ::testing::Values(
        JsonCase{"scalars", R"([null, true, false, 0, -1, 2.5, "x"])", true},
        JsonCase{"whole numbers at the 64-bit edges",
                 "[9223372036854775807, -9223372036854775808, 18446744073709551615, 18446744073709551616, "
                 "-9223372036854775809]",
                 true},
        JsonCase{"minus zero, exponents, tiny and huge", "[-0, -0.0, 1E5, 1e+5, 2e-3, 1e-400, 1.7976931348623157e308]",
                 true},
        JsonCase{"decimals near the rounding edges",
                 "[0.1, 0.30000000000000004, 4.35, 123456789012345.6, 1234567890123456.7, 0.000001, 1e22, 1e23, "
                 "5e-324, 2.2250738585072014e-308, 1.000000000000000000000001, 9007199254740993.0, -12.5E-3, 0e999]",
                 true},
        JsonCase{"a number that overflows", "[1e400]", false}, JsonCase{"leading zero", "[01]", false},
        JsonCase{"a plus sign", "[+1]", false}, JsonCase{"a bare point", "[1.]", false},
        JsonCase{"an exponent without digits", "[1e]", false},
        JsonCase{"escapes", R"(["\" \\ \/ \b \f \n \r \t \u0041 \u00e9 \u20ac \ud83d\ude9a \u0000"])", true},
        JsonCase{"a lone high surrogate", R"(["\ud83d"])", false},
        JsonCase{"a lone low surrogate", R"(["\ude9a"])", false},
        JsonCase{"a high surrogate before a plain escape", R"(["\ud83d\n"])", false},
        JsonCase{"a bad escape", R"(["\x"])", false}, JsonCase{"short hex", R"(["\u12"])", false},
        JsonCase{"raw UTF-8", "[\"\xc3\xa9 \xe2\x82\xac \xf0\x9f\x9a\x9a\"]", true},
        JsonCase{"an overlong encoding", "[\"\xc0\xaf\"]", false},
        JsonCase{"an encoded surrogate", "[\"\xed\xa0\x80\"]", false},
        JsonCase{"past U+10FFFF", "[\"\xf4\x90\x80\x80\"]", false}, JsonCase{"a cut sequence", "[\"\xe2\x82\"]", false},
        JsonCase{"a raw control character", std::string("[\"a\x01\"]"), false},
        JsonCase{"a raw NUL in text", std::string("[\"a\0b\"]", 7), false},
        // nlohmann stops at a NUL byte outside text and ignores the rest.
        JsonCase{"junk after a NUL byte", std::string("{}\0junk", 7), false},
        JsonCase{"a NUL byte for a value", std::string("[\0]", 3), false},
        JsonCase{"a byte order mark", "\xef\xbb\xbf{}", true}, JsonCase{"half a byte order mark", "\xef\xbb{}", false},
        JsonCase{"members named twice: the last counts", R"({"a": 1, "b": 2, "a": 3})", true},
        JsonCase{"every kind of white space", " \t\r\n{ \"a\" :\n[ ] }\n", true},
        JsonCase{"other white space", "{\v}", false}, JsonCase{"text after the value", "{} x", false},
        JsonCase{"two values", "1 2", false}, JsonCase{"nothing", "", false},
        JsonCase{"a trailing comma", "[1, 2,]", false}, JsonCase{"a member without a value", R"({"a":})", false},
        JsonCase{"a name without quotes", "{a: 1}", false}, JsonCase{"a cut literal", "[tru]", false},
        JsonCase{"a capital literal", "[True]", false}, JsonCase{"an unclosed array", "[[1, 2]", false},
        JsonCase{"deeply nested within the limit", std::string(12, '[') + std::string(12, ']'), true},
        JsonCase{"nested past the limit", std::string(13, '[') + std::string(13, ']'), false}),
    [](const ::testing::TestParamInfo<JsonCase>& info) {
      // GoogleTest takes only letters, digits and underscores in a parameter's name, so "leading
      // zero" becomes "leading_zero". Names must also stay unique: two rows that differ only in
      // punctuation would clash.
      std::string n = info.param.what;
      for (char& c : n)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      return n;
    });

// The game's own scenes read alike under the game's limits (the smaller
// ones: in a Debug build nlohmann takes seconds over the city's 6 MB).
TEST(JsonDocument, ReadsTheGamesScenesAsNlohmannDoes) {
  for (const char* file : {"scenes/MainMenu.json", "scenes/GamePlayParking.json"}) {
    // A file that cannot be read ends the test at once, since comparing two parsers on missing
    // bytes would prove nothing.
    const ContentFile read = readContentFile(kContent, file, kMaxJsonFileBytes);
    ASSERT_TRUE(read.ok()) << read.error;
    EXPECT_EQ(fuzz::jsonAgreement(read.bytes, kMaxJsonDepth, kMaxJsonValues), "") << file;
  }
}

// The text names "name" twice on purpose. Lookup by name, the size and a walk over the members
// each treat the repeat in their own way, and all three are pinned below.
TEST(JsonDocument, WalksValuesAsTheSceneLoaderDoes) {
  const std::string text = R"({"name": "A", "pos": [1, 2, 3], "kids": [{"n": 1}, [2, [3]], "x\n"],
                               "name": "B", "empty": {}, "none": []})";
  JsonDocument doc;
  std::string error;
  ASSERT_TRUE(doc.parse(text, "T", error)) << error;
  const JsonValue root = doc.root();
  // The size counts members as written, so both "name" members are in the six.
  EXPECT_EQ(root.size(), 6u);
  EXPECT_EQ(root.member("name").text(), "B");
  // A lookup that finds nothing gives a value that tests false, so a caller can ask first and read
  // afterwards.
  EXPECT_FALSE(root.member("missing"));
  EXPECT_FALSE(root.member("pos").member("x"));  // not an object

  const JsonValue pos = root.member("pos");
  EXPECT_EQ(pos.at(2).number(), 3);
  // The index just past the last element gives a false value too, as a missing member does.
  EXPECT_FALSE(pos.at(3));
  // Elements that are containers are stepped over whole.
  const JsonValue kids = root.member("kids");
  EXPECT_EQ(kids.at(0).member("n").number(), 1);
  // Read from the left: [2, [3]], then [3], then 3. Reaching the first of these means skipping
  // {"n": 1} as one element, not counting what is inside it.
  EXPECT_EQ(kids.at(1).at(1).at(0).number(), 3);
  // In the raw string above, \n is a backslash and a letter; the reader must have turned them into
  // one newline.
  EXPECT_EQ(kids.at(2).text(), "x\n");
  EXPECT_FALSE(kids.at(2).next());
  EXPECT_FALSE(root.member("empty").first());
  EXPECT_FALSE(root.member("none").first());

  std::string names;
  // Walking an object with first() and next() lands on the member names, so text() gives "pos"
  // even though that member holds an array. The repeated name shows up twice, in file order.
  for (JsonValue m = root.first(); m; m = m.next()) names += std::string(m.text()) + ",";
  EXPECT_EQ(names, "name,pos,kids,name,empty,none,");
}

// Lines and columns count from 1. In "  2 x]}" the x is the fifth character, hence column 5; "[1,
// 2" has five characters, so its end is reported at column 6.
TEST(JsonDocument, RefusalsNameTheLineAndColumnOrTheLimit) {
  const struct {
    std::string text;
    int depth;
    // The containers count as well: [1, 2, 3] is one array and three numbers, four values against
    // a limit of 3.
    std::size_t values;
    const char* message;
  } cases[] = {
      {"{\n  \"a\": [1,\n  2 x]}", 100, 100, "T: not valid JSON at line 3, column 5: expected ',' or ']'"},
      {"[1, 2", 100, 100, "T: not valid JSON at line 1, column 6: unexpected end of input; expected ',' or ']'"},
      {"[[[]]]", 2, 100, "T: it nests deeper than 2 levels"},
      {"[1, 2, 3]", 100, 3, "T: it holds more than 3 values"},
  };
  for (const auto& c : cases) {
    // A fresh document and message for each case, so that nothing left by one can pass for the
    // result of the next.
    JsonDocument doc;
    std::string error;
    EXPECT_FALSE(doc.parse(c.text, "T", error, c.depth, c.values));
    EXPECT_EQ(error, c.message);
  }
}

}  // namespace
}  // namespace hauler
