// Which web page addresses the game will open: http and https only, nothing
// a browser or an opener could read as something else, and the address
// handed on as it is, in one piece.

#include <gtest/gtest.h>

#include <string>

#include "platform/services.h"

namespace hauler {
namespace {

// Runs a table of addresses, one generated test per row, through both the bare check and the
// application call that relies on it. The two must agree with the row's verdict. An accepted
// address lands unchanged in the opened list and leaves the refused list empty, and a refused one
// does the reverse. Each row gets its own recording application, so the list sizes count a single
// call.
struct AddressCase {
  const char* what;
  // A std::string rather than a C string, so that a row can carry a NUL with text behind it. The
  // NUL row gives its length, 20 + 1 + 4 = 25, or construction would stop at the NUL.
  std::string url;
  bool opened;
};

class WebAddresses : public ::testing::TestWithParam<AddressCase> {};

TEST_P(WebAddresses, AreOpenedWholeOrRefused) {
  const AddressCase& c = GetParam();
  EXPECT_EQ(isSafeWebAddress(c.url), c.opened);
  RecordingApplication app;
  EXPECT_EQ(app.openWebPage(c.url), c.opened);
  if (c.opened) {
    ASSERT_EQ(app.openedPages.size(), 1u);
    EXPECT_EQ(app.openedPages[0], c.url);
    EXPECT_TRUE(app.refusedPages.empty());
  } else {
    EXPECT_TRUE(app.openedPages.empty());
    ASSERT_EQ(app.refusedPages.size(), 1u);
    EXPECT_EQ(app.refusedPages[0], c.url);
  }
}

const std::string kLongHost(2000, 'a');

INSTANTIATE_TEST_SUITE_P(
    Table, WebAddresses,
    ::testing::Values(
        AddressCase{"https", "https://example.com/games/hauler", true},
        AddressCase{"http with query and fragment", "http://example.com/a?b=1&c=2#d", true},
        // Never seen by a shell, so these are only characters of the address.
        AddressCase{"shell metacharacters", "https://example.com/?q=$(reboot);x|y&z", true},
        AddressCase{"longest allowed", "https://" + kLongHost, true},
        AddressCase{"over long", "https://" + kLongHost + "a", false}, AddressCase{"empty", "", false},
        AddressCase{"scheme only", "https://", false}, AddressCase{"no host", "https:///etc/passwd", false},
        AddressCase{"file", "file:///etc/passwd", false}, AddressCase{"javascript", "javascript:alert(1)", false},
        AddressCase{"data", "data:text/html,<script>alert(1)</script>", false},
        AddressCase{"other scheme", "ftp://example.com/", false}, AddressCase{"no scheme", "example.com", false},
        AddressCase{"option-like", "--help https://example.com", false},
        AddressCase{"leading space", " https://example.com", false},
        AddressCase{"space", "https://example.com/a b", false}, AddressCase{"tab", "https://example.com/a\tb", false},
        AddressCase{"newline", "https://example.com/\nhttps://evil.example", false},
        AddressCase{"carriage return", "https://example.com/\r", false},
        AddressCase{"NUL", std::string("https://example.com/\0evil", 25), false},
        AddressCase{"double quote", "https://example.com/\"", false},
        AddressCase{"single quote", "https://example.com/'", false},
        AddressCase{"backtick", "https://example.com/`id`", false},
        AddressCase{"backslash", "https://example.com\\@evil", false},
        AddressCase{"angle brackets", "https://example.com/<b>", false},
        AddressCase{"delete character", "https://example.com/\x7f", false},
        AddressCase{"non-ASCII", "https://пример.рф", false}),
    [](const ::testing::TestParamInfo<AddressCase>& info) {
      // GoogleTest wants names of letters, digits and underscores, so "no host" becomes "no_host".
      // Two rows whose texts differ just in punctuation would collide.
      std::string n = info.param.what;
      for (char& ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return n;
    });

}  // namespace
}  // namespace hauler
