/*
 * Hands each log line to the sink, if set, and keeps it for lookups that match whole lines, not
 * parts.
 */
#include "platform/debug_log.h"

namespace hauler {

void DebugLog::write(LogLine::Level level, std::string_view text) {
  LogLine line{level, std::string(text)};
  // The sink goes first, as keeping the line moves its text away.
  if (sink_) sink_(line);
  if (keep_) lines_.push_back(std::move(line));
}

bool DebugLog::contains(std::string_view text) const { return count(text) > 0; }

int DebugLog::count(std::string_view text) const {
  int n = 0;
  for (const auto& l : lines_)
    if (l.text == text) ++n;
  return n;
}

}  // namespace hauler
