#pragma once
// The crash test's rules: what a level punishes, read from the level's own
// scene (its live objects), and which of those punishments a finished level
// met. A parking level with obstacles fails by its hits, a level with
// animals or walking figures by striking one (offroad only: a city animal
// struck is only removed), a city level with traffic by a collision with a
// car; any other level can only run out of time.

#include <string_view>
#include <vector>

namespace hauler {

class SceneObject;
class World;

enum class CrashReason { Hits, Strike, Traffic, Countdown, None };

// "hits", "strike", "traffic", "countdown" or "none".
[[nodiscard]] std::string_view crashReasonName(CrashReason reason);

// The failure striking this object brings in the world's level; None when
// it brings none.
[[nodiscard]] CrashReason hazardOf(const World& world, const SceneObject& object);

// The strikeable things live in the scene now, in creation order.
[[nodiscard]] std::vector<SceneObject*> liveHazards(const World& world);

// The failure the level now running should meet: the first hazard found
// (obstacles, then figures, then traffic), or the countdown.
[[nodiscard]] CrashReason expectedCrash(const World& world);

}  // namespace hauler
