/*
 * Decides what a level punishes by looking at the objects living in its scene, through a table of
 * tags plus the CarAi component. liveHazards gathers the strikeable objects and hazardOf names the
 * failure for one of them; both ask strikesFail, so they agree on whether a Strike counts.
 * expectedCrash chains the two, classifying the first hazard gathered.
 */
#include "bot/CrashRules.h"

#include <algorithm>
#include <string>

#include "actors/CarAi.h"
#include "missions/GameManager.h"
#include "platform/scene_object.h"
#include "platform/world.h"

namespace hauler {

namespace {

struct TaggedHazard {
  const char* tag;
  CrashReason reason;
};
// Parking obstacles, then the offroad animals and figures that end a level.
constexpr TaggedHazard kTagged[] = {{"obstacles", CrashReason::Hits},
                                    {"Death", CrashReason::Strike},
                                    {"Die", CrashReason::Strike},
                                    {"D1", CrashReason::Strike},
                                    {"Pi1", CrashReason::Strike}};

}  // namespace

std::string_view crashReasonName(CrashReason reason) {
  switch (reason) {
    case CrashReason::Hits: return "hits";
    case CrashReason::Strike: return "strike";
    case CrashReason::Traffic: return "traffic";
    case CrashReason::Countdown: return "countdown";
    case CrashReason::None: break;
  }
  return "none";
}

namespace {

// The city run manager lets a struck animal be.
bool strikesFail(const World& world) { return world.findFirst<GameManager>() == nullptr; }

}  // namespace

CrashReason hazardOf(const World& world, const SceneObject& object) {
  // The first matching tag decides: a tagged object returns here, even with None, and never
  // reaches the CarAi test below.
  for (const TaggedHazard& h : kTagged)
    if (object.compareTag(h.tag))
      return h.reason != CrashReason::Strike || strikesFail(world) ? h.reason : CrashReason::None;
  return object.get<CarAi>() ? CrashReason::Traffic : CrashReason::None;
}

std::vector<SceneObject*> liveHazards(const World& world) {
  std::vector<SceneObject*> out;
  const bool strikes = strikesFail(world);
  // Table order becomes result order, with traffic last, and expectedCrash depends on that because
  // it judges the level by the front element.
  for (const TaggedHazard& h : kTagged) {
    if (h.reason == CrashReason::Strike && !strikes) continue;
    for (SceneObject* o : world.allWithTag(h.tag))
      if (o->activeInScene()) out.push_back(o);
  }
  for (Component* c : world.componentsOf<CarAi>())
    if (!c->destroyed() && c->object().activeInScene()) out.push_back(&c->object());
  return out;
}

CrashReason expectedCrash(const World& world) {
  const std::vector<SceneObject*> hazards = liveHazards(world);
  return hazards.empty() ? CrashReason::Countdown : hazardOf(world, *hazards.front());
}

}  // namespace hauler
