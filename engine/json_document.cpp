/*
 * Parses JSON into one flat array of nodes and reads it back through small cursors. JsonParser
 * goes through the text once by recursive descent and appends a node for each value and member
 * name, a container before its contents. A node's end is the slot just past everything inside it,
 * which lets first and next step over whole subtrees without links. Text is kept as an offset and
 * a length, into the source or into unescaped_. A JsonValue is a slot in its document, so values
 * taken before another parse no longer match.
 */
#include "engine/json_document.h"

#include <algorithm>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace hauler {

using Kind = JsonValue::Kind;

// ---------------------------------------------------------------- reading

Kind JsonValue::kind() const { return doc_ ? doc_->nodes_[index_].kind : Kind::Null; }

// The readers do not fail: a missing value or one of another kind reads as false, 0 or empty text,
// and only kind() tells these from real ones.
bool JsonValue::boolean() const { return doc_ && doc_->nodes_[index_].kind == Kind::Bool && doc_->nodes_[index_].flag; }

double JsonValue::number() const {
  return doc_ && doc_->nodes_[index_].kind == Kind::Number ? doc_->nodes_[index_].number : 0;
}

std::string_view JsonValue::text() const {
  if (!doc_) return {};
  const JsonDocument::Node& n = doc_->nodes_[index_];
  if (n.kind != Kind::String) return {};
  // In a String node the flag tells which buffer the offset belongs to; in a Bool node it is the
  // value itself.
  const std::string_view from = n.flag ? std::string_view(doc_->unescaped_) : doc_->text_;
  return from.substr(n.text.offset, n.text.length);
}

std::size_t JsonValue::size() const {
  if (!doc_) return 0;
  const JsonDocument::Node& n = doc_->nodes_[index_];
  return n.kind == Kind::Array || n.kind == Kind::Object ? n.count : 0;
}

// The first child sits right after its container, whose end bounds the walk. In an object the
// cursor stands on the member's name, not on its value.
JsonValue JsonValue::first() const {
  if (size() == 0) return {};
  return {doc_, index_ + 1, doc_->nodes_[index_].end, isObject()};
}

JsonValue JsonValue::next() const {
  if (!doc_) return {};
  // A name's value is the slot after it, and that value's end is the next name. In
  // {"a":[1,2],"b":3} the slots are object 0, "a" 1, array 2, its numbers 3 and 4, "b" 5 and 3 at
  // 6; from slot 1 the array's end leads to 5.
  const std::uint32_t after = doc_->nodes_[name_ ? index_ + 1 : index_].end;
  if (after >= end_) return {};
  return {doc_, after, end_, name_};
}

JsonValue JsonValue::at(std::size_t i) const {
  if (!isArray() || i >= size()) return {};
  const JsonDocument::Node& n = doc_->nodes_[index_];
  // Every element one slot: element i is slot i after the array's own.
  if (n.end == index_ + 1 + n.count) return {doc_, index_ + 1 + static_cast<std::uint32_t>(i), n.end, false};
  // Some element has contents, so the slots are uneven: [[1],2] ends at 4 where flat elements
  // would end at 3. This takes i steps, so going through a whole array is cheaper with next().
  JsonValue e = first();
  for (std::size_t k = 0; k < i; ++k) e = e.next();
  return e;
}

JsonValue JsonValue::member(std::string_view name) const {
  if (!isObject()) return {};
  JsonValue found;
  // The search does not stop at the first match, so the last of several equal names wins:
  // {"a":1,"a":2} gives 2.
  for (JsonValue m = first(); m; m = m.next())
    if (m.text() == name) found = m.value();
  return found;
}

// ---------------------------------------------------------------- parsing

class JsonParser {
 public:
  JsonParser(JsonDocument& doc, int maxDepth, std::size_t maxValues)
      : doc_(doc), maxDepth_(maxDepth), maxValues_(maxValues) {}

  // False with the reason in error_ (and the place of a syntax fault).
  bool parse() {
    // begin_ stays before a byte order mark, since text offsets and error columns are counted from
    // the start of text_.
    begin_ = p_ = doc_.text_.data();
    end_ = begin_ + doc_.text_.size();
    // A byte order mark is allowed before the value.
    if (end_ - p_ >= 3 && static_cast<unsigned char>(p_[0]) == 0xEF && static_cast<unsigned char>(p_[1]) == 0xBB &&
        static_cast<unsigned char>(p_[2]) == 0xBF)
      p_ += 3;
    if (!value()) return false;
    skipSpace();
    return p_ == end_ || syntax("unexpected text after the value");
  }

  [[nodiscard]] const std::string& error() const { return error_; }

 private:
  using Node = JsonDocument::Node;

  void skipSpace() {
    while (p_ != end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t')) ++p_;
  }

  // Returns false so that callers can return it directly. The place is worked out only now, by
  // counting line ends up to p_, so p_ must stand on the fault when this is called. Columns count
  // bytes from 1: an x after a line break and two spaces is at column 3.
  bool syntax(const std::string& reason) {
    std::size_t line = 1;
    const char* lineStart = begin_;
    for (const char* c = begin_; c != p_; ++c)
      if (*c == '\n') {
        ++line;
        lineStart = c + 1;
      }
    error_ = "not valid JSON at line " + std::to_string(line) + ", column " + std::to_string(p_ - lineStart + 1) +
             ": " + reason;
    return false;
  }
  bool endOfInput(const char* expected) { return syntax(std::string("unexpected end of input; expected ") + expected); }

  // Hands out an index, not a reference, because nodes_ may move when it grows.
  std::uint32_t push(Kind kind) {
    doc_.nodes_.emplace_back();
    doc_.nodes_.back().kind = kind;
    return static_cast<std::uint32_t>(doc_.nodes_.size() - 1);
  }
  // Must come after all the contents are pushed, since the end is taken from the present size; for
  // a value without contents it is slot + 1.
  void close(std::uint32_t slot, std::uint32_t count) {
    doc_.nodes_[slot].count = count;
    doc_.nodes_[slot].end = static_cast<std::uint32_t>(doc_.nodes_.size());
  }

  bool value() {
    skipSpace();
    if (p_ == end_) return endOfInput("a value");
    // Containers count as values, member names do not, so there can be nearly two nodes for each
    // value counted.
    if (++values_ > maxValues_) {
      error_ = "it holds more than " + std::to_string(maxValues_) + " values";
      return false;
    }
    switch (*p_) {
      case '{': return container(Kind::Object);
      case '[': return container(Kind::Array);
      case '"': return string();
      case 't': return literal("true", Kind::Bool, true);
      case 'f': return literal("false", Kind::Bool, false);
      case 'n': return literal("null", Kind::Null, false);
      default:
        if (*p_ == '-' || (*p_ >= '0' && *p_ <= '9')) return number();
        return syntax(std::string("unexpected character '") + printable(*p_) + "'; expected a value");
    }
  }

  // Bytes outside printable ASCII are shown in hex, so a lone byte of a longer character cannot
  // spoil the message.
  static std::string printable(char c) {
    const auto u = static_cast<unsigned char>(c);
    if (u >= 0x20 && u < 0x7F) return std::string(1, c);
    char hex[8];
    std::snprintf(hex, sizeof hex, "\\x%02X", u);
    return hex;
  }

  // Looks no further than the word: in "truex" the literal is read and the caller then refuses the
  // x.
  bool literal(std::string_view word, Kind kind, bool flag) {
    if (static_cast<std::size_t>(end_ - p_) < word.size() || std::string_view(p_, word.size()) != word)
      return syntax("invalid literal; expected true, false or null");
    p_ += word.size();
    doc_.nodes_[push(kind)].flag = flag;
    close(static_cast<std::uint32_t>(doc_.nodes_.size() - 1), 0);
    return true;
  }

  bool container(Kind kind) {
    // Bounds the recursion between value() and container(), and with it the call stack. With a
    // limit of 2, [[1]] passes and [[[1]]] does not.
    if (++depth_ > maxDepth_) {
      error_ = "it nests deeper than " + std::to_string(maxDepth_) + " levels";
      return false;
    }
    const bool object = kind == Kind::Object;
    const char closing = object ? '}' : ']';
    const std::uint32_t slot = push(kind);
    ++p_;
    std::uint32_t count = 0;
    skipSpace();
    // An empty container is accepted only here. After a comma the loop demands another value or
    // name, so [1,] and {"a":1,} are refused.
    if (p_ != end_ && *p_ == closing) {
      ++p_;
    } else {
      for (;;) {
        if (object) {
          skipSpace();
          if (p_ == end_) return endOfInput("a member name");
          if (*p_ != '"') return syntax("expected a member name in double quotes");
          // Pushes the name as a String node, and value() below puts its value in the very next
          // slot; next() relies on the two being neighbours.
          if (!string()) return false;
          skipSpace();
          if (p_ == end_) return endOfInput("':'");
          if (*p_ != ':') return syntax("expected ':' after the member name");
          ++p_;
        }
        if (!value()) return false;
        ++count;
        skipSpace();
        if (p_ == end_) return endOfInput(object ? "',' or '}'" : "',' or ']'");
        if (*p_ == ',') {
          ++p_;
          continue;
        }
        if (*p_ != closing) return syntax(object ? "expected ',' or '}'" : "expected ',' or ']'");
        ++p_;
        break;
      }
    }
    close(slot, count);
    --depth_;
    return true;
  }

  // The length of the well-formed UTF-8 sequence at p (0 when it is not).
  static int utf8Length(const unsigned char* p, const unsigned char* end) {
    const unsigned char c = p[0];
    int n = 0;
    unsigned char lo = 0x80, hi = 0xBF;  // the second byte's range
    // C0 and C1 are left out because they could only begin overlong forms of ASCII; the raised
    // lower bounds after E0 and F0 shut out the longer overlong forms.
    if (c >= 0xC2 && c <= 0xDF)
      n = 2;
    else if (c >= 0xE0 && c <= 0xEF) {
      n = 3;
      if (c == 0xE0) lo = 0xA0;
      if (c == 0xED) hi = 0x9F;  // no encoded surrogates
    } else if (c >= 0xF0 && c <= 0xF4) {
      n = 4;
      if (c == 0xF0) lo = 0x90;
      if (c == 0xF4) hi = 0x8F;  // nothing past U+10FFFF
    } else
      return 0;
    // The length is checked first, so a sequence cut off by the end of the text is refused without
    // reading past it.
    if (end - p < n || p[1] < lo || p[1] > hi) return 0;
    for (int i = 2; i < n; ++i)
      if (p[i] < 0x80 || p[i] > 0xBF) return 0;
    return n;
  }

  // Expects a code point that is no surrogate, which escape() sees to. U+00E9 takes the two-byte
  // branch and becomes C3 A9.
  static void appendUtf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (cp >> 18));
      out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }

  // Four hex digits after "\u" at p_ (which is past the 'u').
  bool hex4(std::uint32_t& out) {
    if (end_ - p_ < 4) return endOfInput("four hex digits after \\u");
    out = 0;
    for (int i = 0; i < 4; ++i, ++p_) {
      const char c = *p_;
      const int d = c >= '0' && c <= '9'   ? c - '0'
                    : c >= 'a' && c <= 'f' ? c - 'a' + 10
                    : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                           : -1;
      // p_ is still on the offending character, so the reported column is its own.
      if (d < 0) return syntax("expected four hex digits after \\u");
      out = out * 16 + static_cast<std::uint32_t>(d);
    }
    return true;
  }

  // Starts with p_ just past the backslash and appends the character meant to `out`.
  bool escape(std::string& out) {
    if (p_ == end_) return endOfInput("an escape after '\\'");
    const char c = *p_++;
    switch (c) {
      case '"': out += '"'; return true;
      case '\\': out += '\\'; return true;
      case '/': out += '/'; return true;
      case 'b': out += '\b'; return true;
      case 'f': out += '\f'; return true;
      case 'n': out += '\n'; return true;
      case 'r': out += '\r'; return true;
      case 't': out += '\t'; return true;
      case 'u': break;
      // p_ has already passed the letter; one step back puts the error's column on it.
      default: --p_; return syntax("invalid escape '\\" + printable(c) + "'");
    }
    std::uint32_t cp = 0;
    if (!hex4(cp)) return false;
    if (cp >= 0xDC00 && cp <= 0xDFFF) return syntax("a low surrogate \\u escape without its high one");
    if (cp >= 0xD800 && cp <= 0xDBFF) {
      std::uint32_t low = 0;
      if (end_ - p_ < 2 || p_[0] != '\\' || p_[1] != 'u')
        return syntax("a high surrogate \\u escape without its low one");
      p_ += 2;
      if (!hex4(low)) return false;
      if (low < 0xDC00 || low > 0xDFFF) return syntax("a high surrogate \\u escape without its low one");
      cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
    }
    appendUtf8(out, cp);
    return true;
  }

  // A string value or a member's name. Text without escapes stays where it
  // is in the source; with escapes it is written out unescaped.
  bool string() {
    ++p_;  // the opening quote
    const char* start = p_;
    std::string* out = nullptr;
    std::size_t outStart = 0;
    for (;;) {
      if (p_ == end_) return endOfInput("'\"' to end the text");
      // Read as unsigned, or bytes from 0x80 up could be negative and be taken for control
      // characters.
      const auto c = static_cast<unsigned char>(*p_);
      if (c == '"') break;
      if (c < 0x20) return syntax("a control character in text must be escaped");
      if (c == '\\') {
        // The first escape moves this text to unescaped_, which all texts share: the start is
        // noted before the part already passed is copied over. From then on every character is
        // appended there as well.
        if (!out) {
          out = &doc_.unescaped_;
          outStart = out->size();
          out->append(start, p_);
        }
        ++p_;
        if (!escape(*out)) return false;
        continue;
      }
      int n = 1;
      if (c >= 0x80 && (n = utf8Length(reinterpret_cast<const unsigned char*>(p_),
                                       reinterpret_cast<const unsigned char*>(end_))) == 0)
        return syntax("text that is not well-formed UTF-8");
      if (out) out->append(p_, static_cast<std::size_t>(n));
      p_ += n;
    }
    const std::uint32_t slot = push(Kind::String);
    Node& node = doc_.nodes_[slot];
    if (out) {
      node.flag = true;
      node.text = {static_cast<std::uint32_t>(outStart), static_cast<std::uint32_t>(out->size() - outStart)};
    } else {
      // p_ is on the closing quote, so the length leaves it out.
      node.text = {static_cast<std::uint32_t>(start - begin_), static_cast<std::uint32_t>(p_ - start)};
    }
    ++p_;  // the closing quote
    close(slot, 0);
    return true;
  }

  bool digits() {
    // At least one digit is required, which refuses "1.", "1e" and a lone "-".
    if (p_ == end_ || *p_ < '0' || *p_ > '9') return p_ == end_ ? endOfInput("a digit") : syntax("expected a digit");
    while (p_ != end_ && *p_ >= '0' && *p_ <= '9') ++p_;
    return true;
  }

  bool number() {
    const char* start = p_;
    if (*p_ == '-') ++p_;
    // A leading zero stands alone: of "01" only the 0 is read, and the caller refuses the 1.
    if (p_ != end_ && *p_ == '0')
      ++p_;
    else if (!digits())
      return false;
    bool whole = true;
    if (p_ != end_ && *p_ == '.') {
      ++p_;
      whole = false;
      if (!digits()) return false;
    }
    if (p_ != end_ && (*p_ == 'e' || *p_ == 'E')) {
      ++p_;
      whole = false;
      if (p_ != end_ && (*p_ == '+' || *p_ == '-')) ++p_;
      if (!digits()) return false;
    }
    double v = 0;
    if (!convert(start, p_, whole, v)) {
      // p_ goes back to the number's first character for the error's place, while `at` keeps its
      // end for quoting it.
      const char* at = p_;
      p_ = start;
      const bool result = syntax("number out of range '" + std::string(start, at) + "'");
      return result;
    }
    const std::uint32_t slot = push(Kind::Number);
    doc_.nodes_[slot].number = v;
    close(slot, 0);
    return true;
  }

  // As nlohmann keeps numbers: a whole number as a 64-bit integer when it
  // fits (so -0 is 0), else a double; a double out of range is refused.
  static bool convert(const char* from, const char* to, bool whole, double& out) {
    // Whole numbers past 2^53 are rounded on the way to double: 9007199254740993 becomes
    // 9007199254740992. Those too long for 64 bits fall through to the readings below.
    if (whole) {
      if (*from == '-') {
        std::int64_t i = 0;
        if (std::from_chars(from, to, i).ec == std::errc()) {
          out = static_cast<double>(i);
          return true;
        }
      } else {
        std::uint64_t u = 0;
        if (std::from_chars(from, to, u).ec == std::errc()) {
          out = static_cast<double>(u);
          return true;
        }
      }
    }
    if (exactly(from, to, out)) return true;
    // The C library's reading, with the point of the locale it reads in.
    std::string copy(from, to);
    if (const char point = *std::localeconv()->decimal_point; point != '.')
      std::replace(copy.begin(), copy.end(), '.', point);
    out = std::strtod(copy.c_str(), nullptr);
    // 1e999 comes back infinite and is refused; a number too small for a double is kept as the
    // zero or tiny value strtod gives.
    return std::isfinite(out);
  }

  // A decimal of at most 15 significant digits times a power of ten up to
  // 22 is one exact integer and one exact power, so a single division or
  // multiplication rounds it correctly: most numbers of a scene. False for
  // the rest.
  static bool exactly(const char* p, const char* to, double& out) {
    static constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                         1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    const bool negative = *p == '-';
    if (negative) ++p;
    std::uint64_t mantissa = 0;
    int significant = 0, scale = 0;
    bool fraction = false;
    for (; p != to && *p != 'e' && *p != 'E'; ++p) {
      if (*p == '.') {
        fraction = true;
        continue;
      }
      // Leading zeros are not significant, but after the point they still move the scale: 0.0125
      // ends as mantissa 125 with scale -4.
      if (mantissa == 0 && *p == '0') {
        if (fraction) --scale;
        continue;
      }
      if (++significant > 15) return false;
      mantissa = mantissa * 10 + static_cast<std::uint64_t>(*p - '0');
      if (fraction) --scale;
    }
    if (p != to) {
      ++p;
      const bool down = *p == '-';
      if (*p == '-' || *p == '+') ++p;
      // Four digits at most keep e well within an int; longer exponents are left to strtod.
      if (to - p > 4) return false;
      int e = 0;
      for (; p != to; ++p) e = e * 10 + (*p - '0');
      // The exponent adds to the places after the point: 2.5e3 is 25 with scale -1 + 3 = 2, so
      // 2500.
      scale += down ? -e : e;
    }
    double v = 0;
    // Zero needs no power, so 0e99 is settled here whatever its scale.
    if (mantissa != 0) {
      if (scale < -22 || scale > 22) return false;
      // Negative scales divide because 0.1 and its powers have no exact double, while 10 to the
      // 22nd still has one.
      v = scale < 0 ? static_cast<double>(mantissa) / kPowers[-scale] : static_cast<double>(mantissa) * kPowers[scale];
    }
    // Gives -0.0 its minus sign; a plain -0 has already become 0 as an integer in convert().
    out = negative ? -v : v;
    return true;
  }

  JsonDocument& doc_;
  int maxDepth_;
  std::size_t maxValues_;
  int depth_ = 0;
  std::size_t values_ = 0;
  const char* begin_ = nullptr;
  // The one reading position. value() and the methods it calls for each kind leave it just past
  // what they read, so the caller goes on from there.
  const char* p_ = nullptr;
  const char* end_ = nullptr;
  std::string error_;
};

bool JsonDocument::parse(std::string_view text, std::string_view label, std::string& error, int maxDepth,
                         std::size_t maxValues) {
  text_ = text;
  // Clearing keeps the memory, so a document that is parsed into again can reuse it.
  unescaped_.clear();
  nodes_.clear();
  // A scene holds a value or a member name in every 8 to 10 bytes: room for
  // one in 6 spares the copy (and the fresh pages) of a growth, and what is
  // not written is only address space.
  nodes_.reserve(std::min<std::size_t>(text.size() / 6 + 16, 2 * maxValues + 16));
  JsonParser parser(*this, maxDepth, maxValues);
  if (parser.parse()) return true;
  error = std::string(label) + ": " + parser.error();
  // The nodes built before the fault are dropped and their memory is given back, so no half-read
  // document can be walked.
  nodes_.clear();
  nodes_.shrink_to_fit();
  unescaped_.clear();
  return false;
}

}  // namespace hauler
