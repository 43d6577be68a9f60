#pragma once
// The truck mission component of the offroad trucks.

#include "missions/TruckMission.h"

namespace hauler {

class OffroadGameManager;

class CheckPointManager1 : public TruckMission {
 public:
  static void describe(TypeBuilder<CheckPointManager1>& t);

  // The chosen truck's component; the run manager and the hitch reach it here.
  static inline Ref<CheckPointManager1> instan;

  [[nodiscard]] LevelRunManager* runManager() const override;

  // One object of the run manager's PesMode, picked at random, for 1 second.
  TimedSequence PesMODE123();

 protected:
  void claimInstance() override;
  // Offroad a struck animal or figure freezes the truck and fails the level.
  void struckAnimal(SceneObject& other) override;
  void continuedStraight() override;

 private:
  [[nodiscard]] OffroadGameManager* offroadManager() const;
};

}  // namespace hauler
