#pragma once
// A JSON document read into one flat array of values, for the scene files:
// a city scene holds 400,000 values in 6 MB, and building a tree of
// separately allocated values (and freeing it again) cost several times
// what the scene's objects themselves cost to build. Here each value is one
// slot of a vector, text points into the source where it needs no
// unescaping, and a container's slot says where its values end.
//
// The grammar is strict JSON (RFC 8259) as nlohmann's parser reads it: a
// leading byte order mark is skipped, text must be well-formed UTF-8, \u
// escapes must pair their surrogates, numbers that do not fit a double are
// refused. Of an object's members with the same name the last counts, as in
// nlohmann's DOM. The content limits on depth and number of values hold
// (engine/content_file.h), so a crafted file costs memory in proportion to
// them, not to its size.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/content_file.h"

namespace hauler {

class JsonDocument;

class JsonValue {
 public:
  enum class Kind : std::uint8_t { Null, Bool, Number, String, Array, Object };

  JsonValue() = default;

  [[nodiscard]] explicit operator bool() const { return doc_ != nullptr; }
  [[nodiscard]] Kind kind() const;
  [[nodiscard]] bool isNull() const { return kind() == Kind::Null; }
  [[nodiscard]] bool isBool() const { return kind() == Kind::Bool; }
  [[nodiscard]] bool isNumber() const { return kind() == Kind::Number; }
  [[nodiscard]] bool isString() const { return kind() == Kind::String; }
  [[nodiscard]] bool isArray() const { return kind() == Kind::Array; }
  [[nodiscard]] bool isObject() const { return kind() == Kind::Object; }

  [[nodiscard]] bool boolean() const;
  [[nodiscard]] double number() const;
  // The text of a string (also of a member's name); empty for other kinds.
  [[nodiscard]] std::string_view text() const;
  // Elements of an array or members of an object; 0 for the rest.
  [[nodiscard]] std::size_t size() const;

  // The first element of an array, or the first member of an object (its
  // name; value() is the member's value). Empty when there is none.
  [[nodiscard]] JsonValue first() const;
  // The element or member after this one, or empty.
  [[nodiscard]] JsonValue next() const;
  // A member's value (this being the member's name).
  [[nodiscard]] JsonValue value() const { return {doc_, index_ + 1, end_, false}; }
  // Element `i` of an array, walking from the first unless every element
  // is a single value (a number array: then at once); empty past the end.
  [[nodiscard]] JsonValue at(std::size_t i) const;
  // The value of the last member named `name`, or empty (also for a value
  // that is not an object).
  [[nodiscard]] JsonValue member(std::string_view name) const;

 private:
  friend class JsonDocument;
  JsonValue(const JsonDocument* doc, std::uint32_t index, std::uint32_t end, bool name)
      : doc_(doc), index_(index), end_(end), name_(name) {}
  const JsonDocument* doc_ = nullptr;
  std::uint32_t index_ = 0;
  std::uint32_t end_ = 0;  // one past the enclosing container's last slot
  bool name_ = false;      // a member's name: next() steps over its value too
};

class JsonDocument {
 public:
  // Parses `text`, which must outlive the document. On failure returns
  // false with "<label>: <reason>" in `error` (a syntax fault names its
  // line and column).
  bool parse(std::string_view text, std::string_view label, std::string& error, int maxDepth = kMaxJsonDepth,
             std::size_t maxValues = kMaxJsonValues);
  [[nodiscard]] JsonValue root() const { return nodes_.empty() ? JsonValue() : JsonValue(this, 0, 1, false); }

 private:
  friend class JsonValue;
  friend class JsonParser;
  struct Text {
    std::uint32_t offset, length;
  };
  struct Node {
    JsonValue::Kind kind = JsonValue::Kind::Null;
    bool flag = false;        // a bool's value; a string's text lies in unescaped_
    std::uint32_t count = 0;  // elements or members
    std::uint32_t end = 0;    // one past this value's last slot
    union {
      double number = 0;
      Text text;
    };
  };
  std::string_view text_;
  std::string unescaped_;
  std::vector<Node> nodes_;
};

}  // namespace hauler
