#include "menus/unlock_progress.h"

#include "platform/script_component.h"

namespace hauler {

bool raiseBandProgress(StoredSettings& settings, DebugLog& log, std::span<const ProgressBand> bands,
                       std::int32_t level) {
  for (const ProgressBand& band : bands) {
    const std::int32_t local = level - band.firstLevel;
    // The band's last level has no next one to open.
    if (local < 0 || local >= kLevelsPerBand - 1) continue;
    log.trace(band.enteredLine);
    if (settings.get(band.key) < local + 1) {
      if (!band.raisedLine.empty()) log.trace(band.raisedLine);
      settings.set(band.key, local + 1);
    }
    return true;
  }
  return false;
}

void hideOpenLocks(const ScriptComponent& owner, const std::vector<Ref<SceneObject>>& locks, std::int32_t openLevels,
                   std::string_view field) {
  for (std::int32_t k = 0; k < openLevels; ++k) {
    SceneObject* lock = owner.elementRef(locks, k, field);
    if (lock) lock->setActive(false);
    // One report is enough when the stored progress runs past the array.
    else if (static_cast<std::size_t>(k) >= locks.size())
      return;
  }
}

}  // namespace hauler
