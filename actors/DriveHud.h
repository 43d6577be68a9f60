#pragma once
// The driving HUD of a level scene: the countdown as "00:32", the speed in
// km/h and the gear (D, N, R), the parking hit allowance as "Hits 1/3", an
// arrow toward the next marker, a short message when a checkpoint is
// passed, a gate opens, a fuel stop is reached or a trailer or tank is
// hitched, and on the level's end the reason of a failure ("Time's up",
// "Too many hits", "You hit someone", "The cargo fell off") and the cash on
// the completion panel. It only reads the game's state; every label is
// optional, so a scene shows what it has room for.

#include <cstddef>
#include <string>

#include "platform/script_component.h"
#include "platform/ui.h"

namespace hauler {

class LevelRunManager;
class TruckController;
class TruckMission;
class VehicleDriveController;

class DriveHud : public ScriptComponent {
 public:
  static void describe(TypeBuilder<DriveHud>& t);

  Ref<TextLabel> countdown;
  Ref<TextLabel> speed;
  Ref<TextLabel> gear;
  Ref<TextLabel> hits;
  Ref<ImageWidget> arrow;
  Ref<TextLabel> message;
  Ref<TextLabel> failReason;
  Ref<TextLabel> cash;
  float messageSeconds = 2.5f;

  void onFrame() override;

  // "00:32" for 32.4 seconds left, "01:05" for 65; never below "00:00".
  [[nodiscard]] static std::string clockText(float seconds);
  // "D" forward, "N" neutral, "R" reverse.
  [[nodiscard]] static const char* gearText(int gear);

 private:
  void showDriving(SceneObject* t, const VehicleDriveController* controller);
  void showMarker(SceneObject* t);
  void showHitch();
  void showOutcome();
  void say(const std::string& text);
  [[nodiscard]] std::string whyFailed() const;
  [[nodiscard]] VehicleDriveController* driving() const;
  [[nodiscard]] SceneObject* truck() const;
  [[nodiscard]] LevelRunManager* runManager() const;
  [[nodiscard]] static float levelSeconds(const LevelRunManager& r);
  // The whole seconds "clockText" shows.
  [[nodiscard]] static int clockSeconds(float seconds);

  Ref<SceneObject> marker_;  // the marker the arrow points at
  Ref<SceneObject> hitTruck_;
  Ref<TruckController> hitCounter_;
  std::size_t hitTruckComponents_ = 0;  // how many components the truck had when looked at
  std::string markerTag_;
  bool hitched_ = false;
  bool outcomeShown_ = false;
  int allowance_ = -1;  // the parking truck's hit allowance when first seen
  float messageLeft_ = 0;
  // What the labels show now, so that unchanged text is not made again.
  struct Shown {
    int clock = -1;
    long kmh = -1;
    int taken = -1;
  } shown_;
};

}  // namespace hauler
