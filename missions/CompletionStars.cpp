#include "missions/CompletionStars.h"

#include "services/LevelRecords.h"

namespace hauler {

void CompletionStars::onEnabled() {
  TextLabel* starsLabel = require(stars, "stars");
  TextLabel* timeLabel = require(bestTime, "bestTime");
  const std::optional<LevelResult>& run = LevelRecords::last;
  // A panel opened without a completed run (a test, a scene tool) shows none.
  if (!run) return;
  if (starsLabel) starsLabel->text = LevelRecords::starText(run->stars);
  if (timeLabel)
    timeLabel->text = run->newBestTime ? "New best time: " + LevelRecords::timeText(run->timeMs)
                                       : "Time " + LevelRecords::timeText(run->timeMs) + "  best " +
                                             LevelRecords::timeText(run->bestTimeMs);
}

}  // namespace hauler
