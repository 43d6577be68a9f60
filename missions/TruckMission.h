#pragma once
// The truck's sense of touch in a city or offroad level: reacts to the
// tagged volumes and objects the truck meets, and plays the timed scenes
// that end or interrupt the level. CheckPointManager (city) and
// CheckPointManager1 (offroad) are this one design; they differ in the run
// manager they talk to, in what a struck animal does, and in the extra
// scene offroad plays at a "ContinueStraight" volume.

#include <cstdint>
#include <vector>

#include "missions/LevelRunManager.h"
#include "platform/animation.h"
#include "platform/script_component.h"
#include "platform/ui.h"

namespace hauler {

class TruckMission : public ScriptComponent {
 public:
  // A trailer or tank was hitched and the truck has not left the hitching area.
  bool Tdone = false;
  Ref<ValueSlider> HealthSlider;
  std::int32_t CurrentHealth = 100;
  std::int32_t maxDamage = 1;
  Ref<SceneObject> TruckFuelingPosition;
  std::vector<Ref<SceneObject>> GateKeeper;
  std::vector<Ref<SceneObject>> SmallTruckItems;
  // Element 0: the truck's trailer; element 1: its oil tank.
  std::vector<Ref<SceneObject>> Trailer;
  // Trailer cargo of big-truck level L at element L - 20.
  std::vector<Ref<SceneObject>> MainItem;

  void onFirstFrame() override;
  void onTriggerBegin(SceneObject& other) override;
  void onTriggerEnd(SceneObject& other) override;
  void onCollisionBegin(SceneObject& other) override;

  // The chase camera of a truck with its trailer or tank.
  void CCCam();

  TimedSequence Fuelling();
  TimedSequence PetrolPump();
  TimedSequence PetrolPump2();
  TimedSequence refueling();
  TimedSequence StartingLevelFinish();
  TimedSequence AnimalDeath();

  // ---- What differs between the environments ----
  // The run manager in the environment's slot, or nullptr.
  [[nodiscard]] virtual LevelRunManager* runManager() const = 0;

 protected:
  template <class T>
  static void describeRecord(TypeBuilder<T>& t) {
    t.field("HealthSlider", &T::HealthSlider)
        .field("GateKeeper", &T::GateKeeper)
        .field("SmallTruckItems", &T::SmallTruckItems)
        .field("Trailer", &T::Trailer)
        .field("MainItem", &T::MainItem)
        .method("CCCam", &T::CCCam);
  }
  // Fills the environment's class-wide slot when it is empty.
  virtual void claimInstance() = 0;
  // A struck "Death", "Die", "D1" or "Pi1" object.
  virtual void struckAnimal(SceneObject& other) = 0;
  // After a "ContinueStraight" announcement.
  virtual void continuedStraight() {}

  // The run manager, or nullptr after a diagnostic.
  [[nodiscard]] LevelRunManager* requireRunManager() const;
  // The animation parameters of a struck figure, or nullptr after a diagnostic.
  AnimParams* figureAnimation(SceneObject& other) const;

 private:
  void openGate(SceneObject& gate, bool open);
  void saluteGateKeeper();
  void advanceRoute();
  void setHitchedCamera();
  void leftHitchingArea();

  // Steps of the sequences, each on the run manager R of the environment.
  void freezeTruck(LevelRunManager& r);
  void coverScreen(LevelRunManager& r, bool covered);
  void showLevelCamera(LevelRunManager& r, bool shown);
  void lendLevelCamera(LevelRunManager& r, bool lent);
  void parkAtFuelPoint(LevelRunManager& r);
  void levelTankStraight();
  void showPump(LevelRunManager& r);
  void handTruckBack(LevelRunManager& r);
  void showFinishFigures(LevelRunManager& r);
  void startFinishTalk(LevelRunManager& r);
  void showProp(LevelRunManager& r, int index, bool shown);
  void handTruckToMover(LevelRunManager& r);
  void startScriptedDrive(LevelRunManager& r);
  TruckMov* requireMover(SceneObject& truck) const;

  // Where the level's camera waits at the finish while a pump stop borrows it.
  Vec3 cameraHome_, cameraHomeEuler_;

 protected:
  void setTruckKinematic(LevelRunManager& r, bool kinematic);
};

}  // namespace hauler
