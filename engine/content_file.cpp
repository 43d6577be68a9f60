/*
 * Turns a path below the content folder into bytes, and JSON text into a value, or gives a message
 * saying why not. readContentFile checks the path's text, resolves folder and file, compares the
 * two resolved paths and only then reads. parseContentJson is a separate step that feeds parser
 * events through LimitedDomBuilder, which counts before it builds. The two share no state.
 */
#include "engine/content_file.h"

#include <cerrno>
#include <nlohmann/json.hpp>

#include "engine/host_os.h"

namespace hauler {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Compares whole path parts, so /data/content2 is not inside /data/content, and the folder itself
// is not inside itself. Both paths must already be resolved, as links and ".." are not followed
// here.
bool isInside(const fs::path& file, const fs::path& folder) {
  auto f = file.begin();
  for (auto d = folder.begin(); d != folder.end(); ++d, ++f) {
    if (d->empty()) continue;  // the empty last part of "dir/"
    if (f == file.end() || *f != *d) return false;
  }
  return f != file.end();
}

// Builds the document through nlohmann's own DOM builder, refusing the text
// as soon as it nests too deep or holds too many values, so memory stays
// proportional to the limit and not to the file.
class LimitedDomBuilder {
 public:
  using Dom = nlohmann::detail::json_sax_dom_parser<json>;
  LimitedDomBuilder(json& out, int maxDepth, std::size_t maxValues)
      : dom_(out, true), maxDepth_(maxDepth), maxValues_(maxValues) {}

  bool null() { return value() && dom_.null(); }
  bool boolean(bool v) { return value() && dom_.boolean(v); }
  bool number_integer(json::number_integer_t v) { return value() && dom_.number_integer(v); }
  bool number_unsigned(json::number_unsigned_t v) { return value() && dom_.number_unsigned(v); }
  bool number_float(json::number_float_t v, const json::string_t& s) { return value() && dom_.number_float(v, s); }
  bool string(json::string_t& v) { return value() && dom_.string(v); }
  bool binary(json::binary_t& v) { return value() && dom_.binary(v); }
  bool start_object(std::size_t n) { return open() && dom_.start_object(n); }
  // Keys are not counted: {"a":1} holds two values, the object and the 1.
  bool key(json::string_t& k) { return dom_.key(k); }
  bool end_object() {
    // Leaving a container gives its level back, so [[],[]] nests 2 deep and not 3.
    --depth_;
    return dom_.end_object();
  }
  bool start_array(std::size_t n) { return open() && dom_.start_array(n); }
  bool end_array() {
    --depth_;
    return dom_.end_array();
  }
  bool parse_error(std::size_t position, const std::string& token, const nlohmann::detail::exception& e) {
    // The parser calls this for bad text, not when a handler returns false, so a message set by
    // value or open is kept.
    error_ = std::string("not valid JSON: ") + e.what();
    (void)position;
    (void)token;
    return false;
  }

  [[nodiscard]] const std::string& error() const { return error_; }

 private:
  bool value() {
    // Exactly maxValues_ values pass; the next is refused before dom_ receives it, and the false
    // ends the parse.
    if (++values_ <= maxValues_) return true;
    error_ = "it holds more than " + std::to_string(maxValues_) + " values";
    return false;
  }
  bool open() {
    // A container counts as a value and as a level: [[1]] takes three values and two levels.
    if (!value()) return false;
    if (++depth_ <= maxDepth_) return true;
    error_ = "it nests deeper than " + std::to_string(maxDepth_) + " levels";
    return false;
  }

  Dom dom_;
  int maxDepth_;
  std::size_t maxValues_;
  int depth_ = 0;
  std::size_t values_ = 0;
  std::string error_;
};

}  // namespace

bool isContentRelativePath(std::string_view path) {
  if (path.empty() || path.front() == '/' || path.find('\0') != std::string_view::npos) return false;
  if (path.find(':') != std::string_view::npos || path.find('\\') != std::string_view::npos) return false;
  const fs::path p{std::string(path)};
  // Whole parts are compared, so "a..b" passes while "a/../b" is refused, though it would end up
  // inside.
  for (const auto& part : p)
    if (part == "..") return false;
  return true;
}

ContentFile readContentFile(const fs::path& folder, std::string_view relative, std::uintmax_t maxBytes) {
  ContentFile out;
  // Joined before the check so that messages can name the file. An absolute path would replace the
  // folder here, so named is not resolved until the check has passed.
  const fs::path named = folder / fs::path(std::string(relative));
  const auto refuse = [&](const std::string& reason) {
    out.error = named.string() + ": " + reason;
    // Moves the result out, so out is not to be used after a refusal.
    return std::move(out);
  };
  if (!isContentRelativePath(relative)) return refuse("the path must be relative and stay inside the content folder");
  fs::path root;
  // The folder may itself be reached through a link; the file's resolved path would then not begin
  // with the folder as given.
  if (int err = host::resolve(folder, root); err != 0) {
    out.missing = err == ENOENT;
    return refuse("the content folder cannot be used: " + host::systemMessage(err));
  }
  fs::path real;
  if (int err = host::resolve(named, real); err != 0) {
    out.missing = err == ENOENT;
    return refuse(err == ENOENT ? std::string("no such file") : host::systemMessage(err));
  }
  if (!isInside(real, root)) return refuse("it leads outside the content folder (to " + real.string() + ")");
  std::string reason;
  // Reads the resolved path, the one that was just compared, and not named.
  switch (host::readRegularFile(real, maxBytes, out.bytes, reason)) {
    case host::ReadStatus::Read: return out;
    // The file can still vanish after it was resolved; that too counts as missing.
    case host::ReadStatus::Missing: out.missing = true; [[fallthrough]];
    default: return refuse(reason);
  }
}

bool parseContentJson(std::string_view text, std::string_view label, json& out, std::string& error, int maxDepth,
                      std::size_t maxValues) {
  // Reset here and on both failures, so the caller does not get a half-built value. On success
  // error is left as it was.
  out = json();
  LimitedDomBuilder builder(out, maxDepth, maxValues);
  bool parsed = false;
  try {
    parsed = json::sax_parse(text.begin(), text.end(), &builder);
  } catch (const json::exception& e) {
    error = std::string(label) + ": not valid JSON: " + e.what();
    out = json();
    return false;
  }
  if (parsed) return true;
  error = std::string(label) + ": " + builder.error();
  out = json();
  return false;
}

}  // namespace hauler
