#pragma once
// The run of one city or offroad level, from the briefing to its outcome:
// builds the chosen level and truck, plays the instruction cue, starts the
// countdown on "Ok", and owns the completion and failure outcomes and the
// level's buttons. GameManager (city) and OffroadGameManager (offroad) are
// this one design; each adds its own class-wide slots, its few fields and
// the tables of its environment.

#include <cstdint>
#include <string>
#include <vector>

#include "missions/level_tables.h"
#include "platform/audio.h"
#include "platform/script_component.h"
#include "platform/ui.h"

namespace hauler {

class TruckMission;
class TruckMov;

class LevelRunManager : public ScriptComponent {
 public:
  Ref<SceneObject> Env;
  std::vector<Ref<SceneObject>> Levels;
  std::vector<Ref<SceneObject>> Trucks;
  Ref<SceneObject> Animal1;
  Ref<SceneObject> CompletePanal;
  Ref<SceneObject> FailPanal;
  Ref<SceneObject> PausePanal;
  Ref<SceneObject> InstructionPanal;
  Ref<SceneObject> SceneFlickerPanal;
  Ref<SceneObject> ActiveTruck;
  Ref<SceneObject> DriveCam;
  Ref<SceneObject> DriveCanvas;
  std::vector<Ref<SceneObject>> C_2;
  std::vector<Ref<SceneObject>> Cams;
  std::vector<Ref<SceneObject>> TruckDriver;
  std::vector<Ref<SceneObject>> Worker;
  std::vector<Ref<SceneObject>> Level44items;
  std::vector<Ref<SceneObject>> Level48items;
  std::vector<Ref<SceneObject>> Level54items;
  Ref<SoundPlayer> TruckHorn;
  Ref<SceneObject> VehicleSoundGroup;
  Ref<SceneObject> TruckStartPosition;
  bool isComp = false;
  bool isFail = false;
  std::int32_t Levelno = 0;
  std::int32_t Cash123 = 0;
  std::int32_t Truckno = 0;
  std::int32_t hits = 0;
  Ref<TextLabel> Cash;
  Ref<TextLabel> Inst;
  std::vector<std::string> Instruction;
  std::vector<std::int32_t> s_minutes;
  std::vector<std::int32_t> s_second;
  std::int32_t m_startingMinutes = 0;
  std::int32_t m_seconds = 0;
  float m_leftTime = 0;
  Ref<TextLabel> m_timerLabel;
  Ref<TextLabel> Damage;

  void onFirstFrame() override;
  void onFrame() override;

  // Every button of the level's panels passes its name here.
  void GameManagerUIFunc(const std::string& Btn_name);
  void LevelComp();
  void LevelFailed();
  void Truck_Horn();
  void ADDS();
  TimedSequence CCCCC();

  [[nodiscard]] float GetInitialTime() const;
  [[nodiscard]] std::int32_t GetLeftMinutes() const;
  [[nodiscard]] std::int32_t GetLeftSeconds() const;

  // ---- What differs between the environments ----
  [[nodiscard]] virtual Environment environment() const = 0;
  // The class-wide countdown flag of the environment's class.
  [[nodiscard]] virtual bool& startTimer() const = 0;
  // The run manager in the environment's class-wide slot, or nullptr.
  [[nodiscard]] virtual LevelRunManager* liveInstance() const = 0;
  // The environment's truck mission component on a truck, or nullptr.
  [[nodiscard]] virtual TruckMission* missionOn(const SceneObject& truck) const = 0;
  // The truck mission component in the environment's class-wide slot.
  [[nodiscard]] virtual TruckMission* liveMission() const = 0;
  // The props and scripted drive of a refuelling level; empty elsewhere.
  struct RefuelScene {
    std::vector<Ref<SceneObject>>* props = nullptr;
    const char* field = "";
    void (TruckMov::*drive)() = nullptr;
  };
  [[nodiscard]] virtual RefuelScene refuelScene(std::int32_t level) = 0;
  // City traffic stops for good while a sequence takes the truck.
  virtual void pauseTraffic() {}

  // The countdown label text of a value: "0 0" renders 7 as "0 7", 42 as
  // "4 2" and 123 as "12 3".
  [[nodiscard]] static std::string countdownDigits(std::int32_t value);

 protected:
  // Scene fields up to Level54items, in the record's order.
  template <class T>
  static void describeHead(TypeBuilder<T>& t) {
    t.field("Env", &T::Env)
        .field("Levels", &T::Levels)
        .field("Trucks", &T::Trucks)
        .field("Animal1", &T::Animal1)
        .field("CompletePanal", &T::CompletePanal)
        .field("FailPanal", &T::FailPanal)
        .field("PausePanal", &T::PausePanal)
        .field("InstructionPanal", &T::InstructionPanal)
        .field("SceneFlickerPanal", &T::SceneFlickerPanal)
        .field("DriveCam", &T::DriveCam)
        .field("DriveCanvas", &T::DriveCanvas)
        .field("C_2", &T::C_2)
        .field("Cams", &T::Cams)
        .field("TruckDriver", &T::TruckDriver)
        .field("Worker", &T::Worker)
        .field("Level44items", &T::Level44items)
        .field("Level48items", &T::Level48items)
        .field("Level54items", &T::Level54items);
  }
  // Scene fields from TruckHorn on, and the callable methods.
  template <class T>
  static void describeTail(TypeBuilder<T>& t) {
    t.field("TruckHorn", &T::TruckHorn)
        .field("Cash123", &T::Cash123)
        .field("Cash", &T::Cash)
        .field("Inst", &T::Inst)
        .field("Instruction", &T::Instruction)
        .field("s_minutes", &T::s_minutes)
        .field("s_second", &T::s_second)
        .field("m_timerLabel", &T::m_timerLabel)
        .field("Damage", &T::Damage)
        .method("GameManagerUIFunc", &T::GameManagerUIFunc)
        .method("LevelComp", &T::LevelComp)
        .method("LevelFailed", &T::LevelFailed)
        .method("Truck_Horn", &T::Truck_Horn)
        .method("ADDS", &T::ADDS);
  }
  // Fills the environment's class-wide slot when it is empty.
  virtual void claimInstance() = 0;

 private:
  void buildLevel();
  void placeTruckAtStart();
  void playInstructionCue();
  void startLevel();
  void showStartKit(TruckMission& mission);
  void startCountdown();
  void pause();
  void resume();
  void next();
  void tickCountdown();
  // Stars and best time of a completed run (the game's own records).
  void recordStars();
  void silenceTruck();
  void pauseInstruction();
  void showTopBanner();
  void hideTopBanner();
  void activate(const Ref<SceneObject>& object, std::string_view field, bool active);

  float countdownTotal_ = 0;  // the countdown's length when it started
};

}  // namespace hauler
