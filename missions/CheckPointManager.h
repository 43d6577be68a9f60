#pragma once
// The truck mission component of the city trucks.

#include "missions/TruckMission.h"

namespace hauler {

class CheckPointManager : public TruckMission {
 public:
  static void describe(TypeBuilder<CheckPointManager>& t);

  // The chosen truck's component; the run manager and the hitch reach it here.
  static inline Ref<CheckPointManager> instan;

  [[nodiscard]] LevelRunManager* runManager() const override;

 protected:
  void claimInstance() override;
  // In the city a struck animal or figure dies and the level goes on.
  void struckAnimal(SceneObject& other) override;
};

}  // namespace hauler
