#pragma once
// The run manager of the city level scene ("GamePlay").

#include "missions/LevelRunManager.h"

namespace hauler {

class GameManager : public LevelRunManager {
 public:
  static void describe(TypeBuilder<GameManager>& t);

  // The live city run manager; every other component reaches it here.
  static inline Ref<GameManager> instance;
  static inline bool m_startTimer = false;

  std::vector<Ref<SceneObject>> Level56items;
  // Each traffic vehicle carries a PathMover.
  std::vector<Ref<SceneObject>> Traffic;
  std::vector<Ref<SceneObject>> Barrier;

  [[nodiscard]] Environment environment() const override { return Environment::City; }
  [[nodiscard]] bool& startTimer() const override { return m_startTimer; }
  [[nodiscard]] LevelRunManager* liveInstance() const override { return instance.get(); }
  [[nodiscard]] TruckMission* missionOn(const SceneObject& truck) const override;
  [[nodiscard]] TruckMission* liveMission() const override;
  [[nodiscard]] RefuelScene refuelScene(std::int32_t level) override;
  void pauseTraffic() override;

 protected:
  void claimInstance() override;
};

}  // namespace hauler
