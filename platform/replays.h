#pragma once
// The last level run's recording, as the game's completion panel asks for
// it: the front-end keeps the run's input while the game plays and writes
// it to the save folder on request.

#include <optional>
#include <string>

namespace hauler {

class RunReplays {
 public:
  virtual ~RunReplays() = default;
  // Writes the last level run that ended to the save folder; the file's
  // name there, or nullopt with a one-line reason in `error`.
  [[nodiscard]] virtual std::optional<std::string> saveLast(std::string& error) = 0;
};

}  // namespace hauler
