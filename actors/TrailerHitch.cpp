/*
 * Control starts in onTriggerStay, where the tag picks the branch and nothing changes until the
 * alignment test passes. The loose object is then exchanged for the truck's own, and Tdone tells
 * the live mission. The derived class supplies the manager, the mission and the cargo index.
 */
#include "actors/TrailerHitch.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "missions/LevelRunManager.h"
#include "missions/TruckMission.h"

namespace hauler {

namespace {

constexpr float kHitchTolerance = 4;

}  // namespace

float TrailerHitch::alignmentAngle(Vec3 a, Vec3 b) {
  const float n = std::sqrt(dot(a, a) * dot(b, b));
  if (n < 1e-15f) return 0;
  // Rounding can push the ratio just past 1, where acos gives NaN, and NaN would fail the angle
  // test even for a perfect line-up.
  const float c = std::clamp(dot(a, b) / n, -1.0f, 1.0f);
  return static_cast<float>(std::acos(static_cast<double>(c))) * 57.29578f;
}

void TrailerHitch::onTriggerStay(SceneObject& other) {
  if (other.compareTag("Pick")) {
    if (!aligned(other)) return;
    hitch(other, OilTanker, "OilTanker");
    markDone();
  } else if (other.compareTag("Pick1")) {
    if (!aligned(other)) return;
    hitch(other, Trailer, "Trailer");
    showCargo();
    markDone();
  }
}

bool TrailerHitch::aligned(const SceneObject& other) const {
  // Forwards of (0,0,1) and (0.05,0,1) are about 2.9 degrees apart and hitch; (0.1,0,1) gives
  // about 5.7 and does not.
  const float angle = alignmentAngle(object().forward(), other.forward());
  std::ostringstream text;
  text << angle;
  log().trace(text.str());
  return withinHitchAngle(angle);
}

bool TrailerHitch::withinHitchAngle(float degrees) { return degrees >= -kHitchTolerance && degrees <= kHitchTolerance; }

void TrailerHitch::hitch(SceneObject& loose, const Ref<SceneObject>& own, std::string_view field) {
  log().trace("Pagal");
  loose.setActive(false);
  if (SceneObject* o = require(own, field)) o->setActive(true);
}

void TrailerHitch::showCargo() {
  LevelRunManager* r = runManager();
  if (!r) {
    diagnostic("instance", "no run manager is live");
    return;
  }
  const std::int32_t cargo = cargoElement(r->Levelno);
  // No cargo to show is a normal case; the caller marks the hitch done either way.
  if (cargo < 0) return;
  SceneObject* truck = r->require(r->ActiveTruck, "ActiveTruck");
  if (!truck) return;
  TruckMission* mission = r->missionOn(*truck);
  if (!mission) {
    diagnostic("ActiveTruck", "the truck '" + truck->name() + "' carries no truck mission component");
    return;
  }
  if (SceneObject* item = mission->elementRef(mission->MainItem, cargo, "MainItem")) item->setActive(true);
}

void TrailerHitch::markDone() {
  if (TruckMission* mission = liveMission())
    mission->Tdone = true;
  else
    diagnostic("instan", "no truck mission component is live to learn of the hitch");
}

}  // namespace hauler
