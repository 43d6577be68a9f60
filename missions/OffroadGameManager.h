#pragma once
// The run manager of the offroad level scene ("GamePlayOffroad"). The
// offroad scene has no traffic; it has the objects that PesMODE123 shows.

#include "missions/LevelRunManager.h"

namespace hauler {

class OffroadGameManager : public LevelRunManager {
 public:
  static void describe(TypeBuilder<OffroadGameManager>& t);

  // The live offroad run manager; every other component reaches it here.
  static inline Ref<OffroadGameManager> instance;
  static inline bool m_startTimer = false;

  std::vector<Ref<SceneObject>> Level58items;
  std::vector<Ref<SceneObject>> PesMode;

  [[nodiscard]] Environment environment() const override { return Environment::Offroad; }
  [[nodiscard]] bool& startTimer() const override { return m_startTimer; }
  [[nodiscard]] LevelRunManager* liveInstance() const override { return instance.get(); }
  [[nodiscard]] TruckMission* missionOn(const SceneObject& truck) const override;
  [[nodiscard]] TruckMission* liveMission() const override;
  [[nodiscard]] RefuelScene refuelScene(std::int32_t level) override;

 protected:
  void claimInstance() override;
};

}  // namespace hauler
