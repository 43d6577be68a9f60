#pragma once
// The engine's debug log: plain, warning and trace lines, kept for tests and
// echoed to a sink (standard error in the executable, filtered by its
// --log-level).

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math.h"

namespace hauler {

struct LogLine {
  // Trace lines are the short markers some components leave ("P", "No: 3"):
  // they carry no behaviour and are shown only at the debug level.
  enum class Level { Plain, Warning, Diagnostic, Trace };
  Level level = Level::Plain;
  std::string text;
};

class DebugLog {
 public:
  using Sink = std::function<void(const LogLine&)>;

  void log(std::string_view text) { write(LogLine::Level::Plain, text); }
  void warn(std::string_view text) { write(LogLine::Level::Warning, text); }
  void trace(std::string_view text) { write(LogLine::Level::Trace, text); }
  // A fault in authored scene data: the step that found it is skipped.
  void diagnostic(std::string_view text) { write(LogLine::Level::Diagnostic, text); }
  // Rays are drawn by the desktop front-end only; headless runs ignore them.
  void drawRay(Vec3 /*origin*/, Vec3 /*direction*/, Color /*color*/) {}

  [[nodiscard]] const std::vector<LogLine>& lines() const { return lines_; }
  [[nodiscard]] bool contains(std::string_view text) const;
  [[nodiscard]] int count(std::string_view text) const;
  void clear() { lines_.clear(); }
  void setSink(Sink sink) { sink_ = std::move(sink); }
  // Tests and long runs can stop keeping lines in memory.
  void setKeepLines(bool keep) { keep_ = keep; }

 private:
  void write(LogLine::Level level, std::string_view text);

  std::vector<LogLine> lines_;
  Sink sink_;
  bool keep_ = true;
};

}  // namespace hauler
