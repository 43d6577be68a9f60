#pragma once
// The run of one parking level ("GamePlayParking"): builds the chosen level
// with the chosen truck on a floor of random material, plays the level's
// cue, answers the level's buttons and the on-screen hand brake, and holds
// the outcome. The truck's own TruckController reports the finish and the
// obstacle hits here.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/game_clock.h"
#include "platform/script_component.h"

namespace hauler {

class GameManagerParking : public ScriptComponent {
 public:
  static void describe(TypeBuilder<GameManagerParking>& t);

  // The live parking run manager; TruckController reaches it here.
  static inline Ref<GameManagerParking> instance;

  Ref<SceneObject> Env;
  Ref<SceneObject> Floor;
  std::vector<Ref<SceneObject>> Levels;
  std::vector<Ref<SceneObject>> Truck;
  std::vector<Material> M1;
  Ref<SceneObject> LevelComplete;
  Ref<SceneObject> LevelFail;
  Ref<SceneObject> LevelPause;
  Ref<SceneObject> ActiveTruck;
  Ref<SceneObject> handBrake;
  Ref<SceneObject> DriveCam;
  std::int32_t Levelno = 0;
  std::int32_t Carno = 0;
  bool isComp = false;
  bool isFail = false;
  // Obstacle hits of this run, counted by the truck's TruckController: the
  // stars of a completed run.
  std::int32_t obstacleHits = 0;

  void onFirstFrame() override;

  // Every button of the level's panels passes its name here.
  void GameManagerUIFunc(const std::string& Btn_name);
  void LevelComp();
  void LevelFailed();
  void HandBrakePressing();
  void HandBrakeStopPressing();

 private:
  void chooseFloor();
  void placeTruck();
  void playCue() const;
  void next();
  void setHandBrake(bool pressing);

  Ref<SceneObject> TruckStartPosition;
  Ticks startedAt_ = 0;  // game time of the level's first frame, for its best time
};

}  // namespace hauler
