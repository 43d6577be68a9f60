#pragma once
// Unlock progress of the level bands: each band of twenty levels has a stored
// key holding the local index of its highest open level. The unlock writers
// raise it when a level completes; the lock displays hide one overlay per
// open level beyond the first.

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "platform/ref.h"

namespace hauler {

class DebugLog;
class SceneObject;
class ScriptComponent;
class StoredSettings;

inline constexpr std::int32_t kLevelsPerBand = 20;

struct ProgressBand {
  std::int32_t firstLevel;
  std::string_view key;
  std::string_view enteredLine;  // logged when the level lies in the band
  std::string_view raisedLine;   // logged when the key is raised; empty: none
};

// Opens the level after `level` in its band: when the level is one of the
// band's first nineteen, raises the band's key to the next local index if it
// reads less. Returns whether the level was one of those nineteen. Does not
// save.
bool raiseBandProgress(StoredSettings& settings, DebugLog& log, std::span<const ProgressBand> bands,
                       std::int32_t level);

// Deactivates the lock overlays of the first `openLevels` levels after the
// band's first. Overlays the array does not hold are reported as a fault of
// `owner`'s field.
void hideOpenLocks(const ScriptComponent& owner, const std::vector<Ref<SceneObject>>& locks, std::int32_t openLevels,
                   std::string_view field);

}  // namespace hauler
