#include "actors/DriveHud.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "actors/TruckController.h"
#include "missions/GameManager.h"
#include "missions/GameManagerParking.h"
#include "missions/OffroadGameManager.h"
#include "missions/TruckMission.h"
#include "platform/vehicle.h"

namespace hauler {

namespace {

// The volumes the route shows one at a time, and what passing each says.
struct MarkerKind {
  const char* tag;
  const char* passed;
};
constexpr MarkerKind kMarkers[] = {
    {"CheckPoint", "Checkpoint"},
    {"OpenGate", "Gate open"},
    {"PC1", "Hitching area"},
    {"Fin", "Fuel stop"},
    {"F1", "Fuel stop"},
    {"Finish", ""},
    {"Finish2", ""},
    {"Finish3", ""},
};

// A truck whose up axis has come this far down is on its side.
constexpr float kTippedUp = 0.5f;

}  // namespace

void DriveHud::describe(TypeBuilder<DriveHud>& t) {
  t.field("countdown", &DriveHud::countdown)
      .field("speed", &DriveHud::speed)
      .field("gear", &DriveHud::gear)
      .field("hits", &DriveHud::hits)
      .field("arrow", &DriveHud::arrow)
      .field("message", &DriveHud::message)
      .field("failReason", &DriveHud::failReason)
      .field("cash", &DriveHud::cash)
      .field("messageSeconds", &DriveHud::messageSeconds);
}

int DriveHud::clockSeconds(float seconds) { return static_cast<int>(std::ceil(std::max(0.0f, seconds) - 1e-3f)); }

std::string DriveHud::clockText(float seconds) {
  const int whole = clockSeconds(seconds);
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d", std::min(whole / 60, 99), whole % 60);
  return text;
}

const char* DriveHud::gearText(int gear) { return gear > 0 ? "D" : gear < 0 ? "R" : "N"; }

VehicleDriveController* DriveHud::driving() const { return world().findFirst<VehicleDriveController>(); }

SceneObject* DriveHud::truck() const {
  auto* controller = driving();
  return controller ? &controller->object() : nullptr;
}

// The city manager wins if both are live; null means neither is.
LevelRunManager* DriveHud::runManager() const {
  if (GameManager* g = GameManager::instance.get()) return g;
  return OffroadGameManager::instance.get();
}

// Before "Ok" the countdown shows the level's own time.
float DriveHud::levelSeconds(const LevelRunManager& r) {
  // A negative level counts as 0, and a level beyond either table falls back to GetInitialTime().
  // Entries of 1 and 30 give 90 seconds.
  const auto level = static_cast<std::size_t>(std::max(0, r.Levelno));
  if (level >= r.s_minutes.size() || level >= r.s_second.size()) return r.GetInitialTime();
  return static_cast<float>(r.s_minutes[level] * 60 + r.s_second[level]);
}

void DriveHud::onFrame() {
  VehicleDriveController* controller = driving();
  SceneObject* t = controller ? &controller->object() : nullptr;
  showDriving(t, controller);
  showMarker(t);
  showHitch();
  showOutcome();
  if (messageLeft_ > 0 && (messageLeft_ -= clock().deltaTime()) <= 0)
    if (TextLabel* m = message.get()) m->text.clear();
}

void DriveHud::say(const std::string& text) {
  TextLabel* m = message.get();
  // An empty text returns early, so a message still showing keeps its words and its remaining
  // time.
  if (!m || text.empty()) return;
  m->text = text;
  messageLeft_ = messageSeconds;
}

// Each label's text is made again only when the figure it shows changed:
// the HUD runs every frame, its figures change a few times a second.
void DriveHud::showDriving(SceneObject* t, const VehicleDriveController* controller) {
  if (LevelRunManager* r = runManager(); r && countdown.get()) {
    const float left = r->startTimer() || r->isFail || r->isComp ? r->m_leftTime : levelSeconds(*r);
    if (const int whole = clockSeconds(left); whole != shown_.clock || countdown->text.empty()) {
      shown_.clock = whole;
      countdown->text = clockText(left);
    }
  }
  if (controller && speed.get()) {
    const long kmh = std::lround(std::fabs(controller->forwardSpeed) * 3.6f);
    if (kmh != shown_.kmh || speed->text.empty()) {
      shown_.kmh = kmh;
      speed->text = std::to_string(kmh) + " km/h";
    }
  }
  if (controller && gear.get()) gear->text = gearText(controller->gear);
  // The truck's hit counter (only parking trucks have one), looked up again
  // only when the truck changes or gains a component: components are never
  // taken off one by one, and one destroyed reads empty.
  const std::size_t components = t ? t->components().size() : 0;
  if (hitTruck_.get() != t || components != hitTruckComponents_) {
    hitTruck_ = t;
    hitTruckComponents_ = components;
    hitCounter_ = t ? t->get<TruckController>() : nullptr;
  }
  const TruckController* hitCounter = hitCounter_.get();
  if (hitCounter && hits.get()) {
    if (allowance_ < 0) allowance_ = hitCounter->hit;
    const int taken = std::clamp(allowance_ - hitCounter->hit, 0, allowance_);
    if (taken != shown_.taken || hits->text.empty()) {
      shown_.taken = taken;
      hits->text = "Hits " + std::to_string(taken) + "/" + std::to_string(allowance_);
    }
  }
}

// The arrow points from the truck's nose to the nearest marker showing; the
// marker it pointed at going away is a marker passed.
void DriveHud::showMarker(SceneObject* t) {
  SceneObject* nearest = nullptr;
  std::string tag;
  float best = 1e30f;
  if (t)
    for (const MarkerKind& k : kMarkers)
      for (SceneObject* o : world().liveWithTag(k.tag)) {
        if (!o->activeInScene() || o->isDescendantOf(*t)) continue;
        const float d = distance(o->position(), t->position());
        if (d < best) {
          best = d;
          nearest = o;
          tag = k.tag;
        }
      }
  if (marker_.get() != nearest) {
    SceneObject* old = marker_.get();
    if (!markerTag_.empty() && (!old || !old->activeInScene()))
      for (const MarkerKind& k : kMarkers)
        if (markerTag_ == k.tag) say(k.passed);
    marker_ = Ref<SceneObject>(nearest);
    markerTag_ = tag;
  }
  ImageWidget* a = arrow.get();
  if (!a) return;
  a->setEnabled(nearest != nullptr);
  if (!nearest) return;
  const Vec3 to = nearest->position() - t->position(), fwd = t->forward();
  a->angle = std::atan2(fwd.z * to.x - fwd.x * to.z, fwd.x * to.x + fwd.z * to.z) * kRadToDeg;
}

void DriveHud::showHitch() {
  LevelRunManager* r = runManager();
  TruckMission* mission = r ? r->liveMission() : nullptr;
  // hitched_ latches, so the message comes once even though Tdone stays set.
  if (!mission || hitched_ || !mission->Tdone) return;
  hitched_ = true;
  say(r->Levelno >= 40 ? "Tanker hitched" : "Trailer hitched");
}

// Infers the cause from the state at the end, and the first match wins, so the order matters. The
// tilt test reads the height of the truck's up axis: 1 is upright, and below 0.5 means tilted more
// than 60 degrees. Whatever matches nothing counts as a person hit.
std::string DriveHud::whyFailed() const {
  if (auto* parking = GameManagerParking::instance.get(); parking && parking->isFail) return "Too many hits";
  LevelRunManager* r = runManager();
  if (r && r->m_leftTime <= 0 && !r->startTimer()) return "Time's up";
  // The cargo rides on the truck: it reaches the ground when the truck goes over.
  if (SceneObject* t = truck(); t && t->rotation().column(1).y < kTippedUp) return "The cargo fell off";
  return "You hit someone";
}

void DriveHud::showOutcome() {
  const auto* parking = GameManagerParking::instance.get();
  const LevelRunManager* r = runManager();
  const bool failed = (r && r->isFail) || (parking && parking->isFail);
  const bool complete = (r && r->isComp) || (parking && parking->isComp);
  // Filled in once, on the first frame an outcome is seen. The reason therefore reflects that
  // moment, and a change to the stored cash after it is not shown.
  if (outcomeShown_ || (!failed && !complete)) return;
  outcomeShown_ = true;
  if (failed && failReason.get()) failReason->text = whyFailed();
  if (complete && cash.get()) cash->text = "Cash " + std::to_string(settings().get("Cash"));
}

}  // namespace hauler
