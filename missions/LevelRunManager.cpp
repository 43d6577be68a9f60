/*
 * Carries a city or offroad level from briefing to outcome, asking the derived class for whatever
 * depends on the environment. The first frame builds the level and plays the instruction; "Ok"
 * then shows the truck's starting load and sets the countdown going, and onFrame ticks it down.
 * The run ends in LevelComp or LevelFailed, and whichever comes first blocks the other through
 * isComp and isFail. The countdown flag belongs to the environment's class and not to the object,
 * so it is cleared at each level start.
 */
#include "missions/LevelRunManager.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "menus/MainMenu.h"
#include "missions/TruckMission.h"
#include "services/ADManager.h"
#include "services/CollVoices.h"
#include "services/LevelRecords.h"
#include "services/audioManager.h"
#include "services/save_keys.h"

namespace hauler {

namespace {

using Cue = void (audioManager::*)();
// playInstructionCue indexes both cue arrays with the element that instructionCue returns, so that
// element must stay within 0 to 3.
constexpr std::array<Cue, 4> kSmallTruckCues{&audioManager::Mode1S1, &audioManager::Mode1S2, &audioManager::Mode1S3,
                                             &audioManager::Mode1S4};
constexpr std::array<Cue, 4> kBigTruckCues{&audioManager::Mode2S1, &audioManager::Mode2S2, &audioManager::Mode2S3,
                                           &audioManager::Mode2S4};

constexpr std::int32_t kLevelReward = 750;

}  // namespace

std::string LevelRunManager::countdownDigits(std::int32_t value) {
  // The sign is split off first, because dividing a negative value would put a minus on the
  // digits: -7 gives "-0 7".
  if (value < 0) return "-" + countdownDigits(-value);
  return std::to_string(value / 10) + " " + std::to_string(value % 10);
}

// ---- Opening the level ----

void LevelRunManager::onFirstFrame() {
  claimInstance();
  // The countdown starts at the briefing's "Ok"; a level left while it ran
  // (restarted, or left for the menu) leaves the class-wide flag set.
  startTimer() = false;
  activate(Env, "Env", true);
  clock().setTimeScale(1);
  // Set before buildLevel, which writes the number into the Damage label.
  hits = 3;
  Levelno = MainMenu::levelNo;
  Truckno = MainMenu::Carnum;
  buildLevel();
  playInstructionCue();
  // Kept in a field because silenceTruck and resume switch this same object off and on.
  VehicleSoundGroup = world().findNamed("All Audio Sources");
}

void LevelRunManager::buildLevel() {
  if (const std::string* text = element(Instruction, Levelno, "Instruction"))
    if (TextLabel* label = require(Inst, "Inst")) label->text = *text;
  if (TextLabel* label = require(Damage, "Damage")) label->text = std::to_string(hits);
  if (SceneObject* level = elementRef(Levels, Levelno, "Levels")) level->setActive(true);
  ActiveTruck = elementRef(Trucks, Truckno, "Trucks");
  if (ActiveTruck) ActiveTruck->setActive(true);
  // After the level's content is active, so a start point inside it is found.
  placeTruckAtStart();
}

void LevelRunManager::placeTruckAtStart() {
  TruckStartPosition = world().findWithTag("StartingPoint");
  if (!TruckStartPosition) {
    diagnostic("TruckStartPosition", "no active object is tagged \"StartingPoint\"");
    return;
  }
  // Tested after the lookup, so TruckStartPosition is filled even when no truck could be chosen.
  if (!ActiveTruck) return;
  ActiveTruck->setLocalPosition(TruckStartPosition->position());
  ActiveTruck->setLocalEuler(TruckStartPosition->localEuler());
}

void LevelRunManager::playInstructionCue() {
  const InstructionCue cue = instructionCue(environment(), Levelno);
  if (cue.set == CueSet::None) return;
  audioManager* voice = audioManager::inst.get();
  if (!voice) {
    diagnostic("audioManager", "no audioManager is live to play the instruction");
    return;
  }
  const auto& cues = cue.set == CueSet::SmallTruck ? kSmallTruckCues : kBigTruckCues;
  (voice->*cues[static_cast<std::size_t>(cue.element)])();
}

// ---- Buttons ----

void LevelRunManager::GameManagerUIFunc(const std::string& Btn_name) {
  // Names are compared exactly, case included, and an unknown name does nothing.
  if (Btn_name == "Restart")
    world().loadScene(world().activeSceneName());
  else if (Btn_name == "Menu")
    world().loadScene(0);
  else if (Btn_name == "Pause")
    pause();
  else if (Btn_name == "Resume")
    resume();
  else if (Btn_name == "Next")
    next();
  else if (Btn_name == "Ok")
    startLevel();
}

void LevelRunManager::pause() {
  silenceTruck();
  pauseInstruction();
  activate(PausePanal, "PausePanal", true);
  hideTopBanner();
  // The world stops behind the pause panel, so a paused player cannot lose
  // the level on time.
  clock().setTimeScale(0);
}

// Undoes pause() step by step: the panel closes, the truck's sounds and the instruction return,
// time runs again and the banner comes back.
void LevelRunManager::resume() {
  activate(PausePanal, "PausePanal", false);
  activate(VehicleSoundGroup, "VehicleSoundGroup", true);
  if (audioManager* voice = audioManager::inst.get()) voice->RResume();
  clock().setTimeScale(1);
  showTopBanner();
}

void LevelRunManager::next() {
  // The next-level flag of each band, read by the menu when it opens.
  constexpr std::array<std::array<const char*, 3>, 2> kNextLevelFlags{
      {{"isnext", "isnext1", "isnext2"}, {"isnext3", "isnext4", "isnext5"}}};
  const std::int32_t level = MainMenu::levelNo;
  if (level >= 0 && level <= 59) {
    const auto& flags = kNextLevelFlags[environment() == Environment::City ? 0 : 1];
    // Each flag covers twenty levels: level 45 gives 45 / 20 = 2, which is "isnext2" in the city
    // and "isnext5" offroad. The range check above keeps the index within the three columns.
    settings().set(flags[static_cast<std::size_t>(level / 20)], 1);
    world().loadScene("MainMenu");
  }
  settings().save();
}

// ---- "Ok": the drive starts ----

void LevelRunManager::startLevel() {
  activate(InstructionPanal, "InstructionPanal", false);
  const bool city = environment() == Environment::City;
  if (city && listed(kCityAnimalLevels, Levelno)) activate(Animal1, "Animal1", true);
  if (SceneObject* truck = require(ActiveTruck, "ActiveTruck")) {
    if (TruckMission* mission = missionOn(*truck))
      showStartKit(*mission);
    else
      diagnostic("Trucks", "the truck '" + truck->name() + "' carries no truck mission component");
  }
  startCountdown();
  if (city) {
    if (CollVoices* voices = CollVoices::Inst.get())
      voices->LetsGoVoiceOver();
    else
      diagnostic("CollVoices", "no CollVoices is live to play the start voice-over");
  }
  showTopBanner();
}

void LevelRunManager::showStartKit(TruckMission& mission) {
  auto show = [&mission](const std::vector<Ref<SceneObject>>& array, int index, std::string_view field) {
    if (SceneObject* o = mission.elementRef(array, index, field)) o->setActive(true);
  };
  // The arrays belong to the mission on the truck, not to this manager. MainItem starts at level
  // 20, so level 23 shows element 3. Both trailer kits also start CCCCC to set the chase camera.
  switch (startKit(environment(), Levelno)) {
    case StartKit::SmallCargo: show(mission.SmallTruckItems, Levelno, "SmallTruckItems"); break;
    case StartKit::TrailerWithCargo:
      show(mission.Trailer, 0, "Trailer");
      show(mission.MainItem, Levelno - 20, "MainItem");
      startSequence(CCCCC());
      break;
    case StartKit::Tank:
      show(mission.Trailer, 1, "Trailer");
      startSequence(CCCCC());
      break;
    case StartKit::Nothing: break;
  }
}

void LevelRunManager::startCountdown() {
  const std::int32_t* minutes = element(s_minutes, Levelno, "s_minutes");
  const std::int32_t* seconds = element(s_second, Levelno, "s_second");
  // A level without an entry in both arrays gets no countdown: the flag stays false and onFrame
  // has nothing to tick.
  if (!minutes || !seconds) return;
  m_startingMinutes = *minutes;
  m_seconds = *seconds;
  // The two fields just set are the input here: 2 minutes and 30 seconds give 150. The ticks later
  // overwrite them with the time left.
  m_leftTime = GetInitialTime();
  countdownTotal_ = m_leftTime;
  startTimer() = true;
}

TimedSequence LevelRunManager::CCCCC() {
  co_await waitSeconds(0.5);
  // Looked up after the wait, so the camera call goes to the mission that is live by then.
  if (TruckMission* mission = liveMission())
    mission->CCCam();
  else
    diagnostic("instan", "no truck mission component is live to set the chase camera");
}

// ---- Countdown ----

float LevelRunManager::GetInitialTime() const {
  return static_cast<float>(m_startingMinutes) * 60 + static_cast<float>(m_seconds);
}

// With 125.4 s left this gives 2, and GetLeftSeconds gives 5.
std::int32_t LevelRunManager::GetLeftMinutes() const { return static_cast<std::int32_t>(std::floor(m_leftTime / 60)); }

std::int32_t LevelRunManager::GetLeftSeconds() const {
  // Floored, as the minutes are: -0.5 s left reads -1, not 0.
  return static_cast<std::int32_t>(std::floor(std::fmod(m_leftTime, 60.0f)));
}

void LevelRunManager::onFrame() { tickCountdown(); }

void LevelRunManager::tickCountdown() {
  // A countdown of zero length stops here too, so it does not fail the level.
  if (!startTimer() || !(m_leftTime > 0)) return;
  m_leftTime -= clock().deltaTime();
  m_startingMinutes = GetLeftMinutes();
  m_seconds = GetLeftSeconds();
  TextLabel* label = require(m_timerLabel, "m_timerLabel");
  // The label rounds down, so with 0.4 s left it already shows zeros while the level is still
  // running.
  if (m_leftTime > 0) {
    if (label) label->text = countdownDigits(m_startingMinutes) + " : " + countdownDigits(m_seconds);
    return;
  }
  // Written as fixed text because the last step usually overshoots: at -0.01 s both the minutes
  // and the seconds would floor to -1.
  if (label) label->text = "0 0 : 0 0";
  startTimer() = false;
  // The failure goes to the manager in the class-wide slot, which need not be this object.
  LevelRunManager* live = liveInstance();
  if (live && !live->isFail) {
    live->LevelFailed();
    // Set even when the level was already complete and LevelFailed did nothing.
    live->isFail = true;
  }
}

// ---- Outcomes ----

void LevelRunManager::LevelComp() {
  if (isComp || isFail) return;
  addToCount(settings(), "Cash", kLevelReward);
  // Recorded before CompletePanal opens, because CompletionStars reads the result when it is
  // enabled.
  recordStars();
  silenceTruck();
  pauseInstruction();
  activate(CompletePanal, "CompletePanal", true);
  isComp = true;
  hideTopBanner();
}

void LevelRunManager::LevelFailed() {
  if (isComp || isFail) return;
  silenceTruck();
  pauseInstruction();
  activate(FailPanal, "FailPanal", true);
  isFail = true;
  hideTopBanner();
}

void LevelRunManager::recordStars() {
  // GetInitialTime() follows the countdown down; the level's own length is kept apart.
  const double total = countdownTotal_;
  // Clamped so that an overshoot cannot make the run longer than its countdown. With 150 s in
  // total and 40 s left, the recorded time is 110 s.
  const double left = std::max(0.0f, m_leftTime);
  LevelRecords::record(settings(), environment() == Environment::City ? LevelEnv::City : LevelEnv::Offroad, Levelno,
                       LevelRecords::starsForCountdown(left, total), total - left);
}

// ---- Horn and cross-promotion ----

void LevelRunManager::Truck_Horn() {
  if (SoundPlayer* horn = require(TruckHorn, "TruckHorn")) horn->play();
}

void LevelRunManager::ADDS() {
  const std::optional<std::string> url = world().config().text("url.sibling_game_1");
  if (!url) {
    diagnostic("ADDS", "the setting \"url.sibling_game_1\" is not set");
    return;
  }
  world().app().openWebPage(*url);
}

// ---- Helpers ----

void LevelRunManager::silenceTruck() { activate(VehicleSoundGroup, "VehicleSoundGroup", false); }

void LevelRunManager::pauseInstruction() {
  // Used by pause and by both outcomes; only resume() starts the voice again, through RResume.
  if (audioManager* voice = audioManager::inst.get()) voice->stopp();
}

void LevelRunManager::showTopBanner() {
  if (ADManager* ads = ADManager::Instance(world())) ads->ShowSmartTopBanner();
}

void LevelRunManager::hideTopBanner() {
  if (ADManager* ads = ADManager::Instance(world())) ads->HideSmartTopBanner();
}

// An object that require() cannot supply is skipped, so the caller's remaining steps still run.
// The field name only serves that check.
void LevelRunManager::activate(const Ref<SceneObject>& object, std::string_view field, bool active) {
  if (SceneObject* o = require(object, field)) o->setActive(active);
}

}  // namespace hauler
