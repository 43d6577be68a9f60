/*
 * Runs the menu scene as a set of panels switched on and off, from the main panel through mode
 * choice, truck shop and truck mode to level selection and the start of a level. Button presses
 * arrive as names or level numbers, and the back key is polled each frame. The shop works on rows
 * of kTruckClasses, whose member pointers and stored keys let one set of methods serve three truck
 * classes; a flag per class tells which one browsing, choosing and buying act on. Ownership, cash
 * and choices live in the store, while levelNo is read by the level panels.
 */
#include "menus/MainMenu.h"

#include <array>
#include <charconv>
#include <optional>

#include "platform/game_options.h"
#include "services/ADManager.h"
#include "services/save_keys.h"

namespace hauler {

// One truck class of the shop: where its trucks, position and prices live in
// the menu, and the stored keys it reads and writes.
struct TruckClass {
  // Set by openClass and cleared on the way back to the mode panel; browse, choose and buy run
  // only for a class whose flag is true.
  bool MainMenu::*flag;
  std::vector<Ref<SceneObject>> MainMenu::*trucks;
  std::string_view trucksField;
  std::int32_t MainMenu::*position;
  std::string_view openingKey;
  // Appended to a truck object's name to form its ownership key, so a truck named "2" with
  // "IsUnLock" is kept under "2IsUnLock". The small and the big trucks share this suffix, and only
  // differing object names keep their ownership apart.
  std::string_view ownershipSuffix;
  std::vector<std::int32_t> MainMenu::*prices;
  std::string_view pricesField;
  std::string_view choiceKey;
  Ref<SceneObject> MainMenu::*nextPanel;
  std::string_view nextPanelField;
  std::string_view shopLine;  // logged by every select or buy press
  bool logsPurchase;          // whether a buy press logs "B2" and a purchase "C2"
};

namespace {

// Small truck, big truck, oil tanker. The big truck and the oil tanker share
// one price array and one choice key.
constexpr std::array<TruckClass, 3> kTruckClasses{{
    {&MainMenu::S, &MainMenu::TruckSel, "TruckSel", &MainMenu::TruckIndex, "Truck_no", "IsUnLock", &MainMenu::Price,
     "Price", "Cars_no", &MainMenu::SmallTruckMode, "SmallTruckMode", "A1", false},
    {&MainMenu::T, &MainMenu::TruckSel1, "TruckSel1", &MainMenu::TruckIndex1, "Truck_no1", "IsUnLock",
     &MainMenu::Price1, "Price1", "Cars_no1", &MainMenu::BigTruckMode, "BigTruckMode", "A2", true},
    {&MainMenu::O, &MainMenu::TruckSel2, "TruckSel2", &MainMenu::TruckIndex2, "Truck_no2", "IsUnLocks",
     &MainMenu::Price1, "Price1", "Cars_no1", &MainMenu::OilTankerMode, "OilTankerMode", "A2", true},
}};

// Browsing wraps at this number and not at the array's size, so each class needs a truck at
// positions 0, 1 and 2, and browsing from these never reaches a fourth.
constexpr std::int32_t kBrowsePositions = 3;
constexpr float kLevelStartDelay = 7;

// The next-level flags a level's "Next" button leaves, and the level
// selection each one reopens.
struct NextLevelFlag {
  std::string_view key;
  Ref<SceneObject> MainMenu::*panel;
  std::string_view panelField;
};
// Capitals count: "isnext" and "IsNext" are separate keys for different panels, as are "isnext1"
// and "IsNext1".
constexpr std::array<NextLevelFlag, 8> kNextLevelFlags{{
    {"isnext", &MainMenu::SCityLevelSelection, "SCityLevelSelection"},
    {"isnext1", &MainMenu::BCityLevelSelection, "BCityLevelSelection"},
    {"isnext2", &MainMenu::BOCityLevelSelection, "BOCityLevelSelection"},
    {"isnext3", &MainMenu::SOffroadLevelSelection, "SOffroadLevelSelection"},
    {"isnext4", &MainMenu::BOffroadLevelSelection, "BOffroadLevelSelection"},
    {"isnext5", &MainMenu::BOOffroadLevelSelection, "BOOffroadLevelSelection"},
    {"IsNext", &MainMenu::SParkLevelSelection, "SParkLevelSelection"},
    {"IsNext1", &MainMenu::BParkLevelSelection, "BParkLevelSelection"},
}};

}  // namespace

// The field strings are repeated in the require and setOpen calls below and in kTruckClasses, so a
// rename has to touch both. The LateInvoke names are also the strings that startLevel and
// loadLevelScene use to schedule and cancel calls.
void MainMenu::describe(TypeBuilder<MainMenu>& t) {
  t.field("LoadingPanal", &MainMenu::LoadingPanal)
      .field("MainMenuPanal", &MainMenu::MainMenuPanal)
      .field("ModeSelection", &MainMenu::ModeSelection)
      .field("QuitPanal", &MainMenu::QuitPanal)
      .field("TruckSelection", &MainMenu::TruckSelection)
      .field("SCityLevelSelection", &MainMenu::SCityLevelSelection)
      .field("SOffroadLevelSelection", &MainMenu::SOffroadLevelSelection)
      .field("SParkLevelSelection", &MainMenu::SParkLevelSelection)
      .field("BCityLevelSelection", &MainMenu::BCityLevelSelection)
      .field("BOffroadLevelSelection", &MainMenu::BOffroadLevelSelection)
      .field("BParkLevelSelection", &MainMenu::BParkLevelSelection)
      .field("BOCityLevelSelection", &MainMenu::BOCityLevelSelection)
      .field("BOOffroadLevelSelection", &MainMenu::BOOffroadLevelSelection)
      .field("SmallTruckMode", &MainMenu::SmallTruckMode)
      .field("BigTruckMode", &MainMenu::BigTruckMode)
      .field("OilTankerMode", &MainMenu::OilTankerMode)
      .field("TruckSel", &MainMenu::TruckSel)
      .field("TruckSel1", &MainMenu::TruckSel1)
      .field("TruckSel2", &MainMenu::TruckSel2)
      .field("Sadss", &MainMenu::Sadss)
      .field("MSon", &MainMenu::MSon)
      .field("Msoff", &MainMenu::Msoff)
      .field("sound1", &MainMenu::sound1)
      .field("Sound_btn", &MainMenu::Sound_btn)
      .field("myDollars", &MainMenu::myDollars)
      .field("TruckIndex", &MainMenu::TruckIndex)
      .field("TruckIndex1", &MainMenu::TruckIndex1)
      .field("TruckIndex2", &MainMenu::TruckIndex2)
      .field("Sel", &MainMenu::Sel)
      .field("Bu", &MainMenu::Bu)
      .field("Left", &MainMenu::Left)
      .field("Right", &MainMenu::Right)
      .field("S", &MainMenu::S)
      .field("T", &MainMenu::T)
      .field("O", &MainMenu::O)
      .field("Price", &MainMenu::Price)
      .field("Price1", &MainMenu::Price1)
      .field("Price2", &MainMenu::Price2)
      .field("Cash", &MainMenu::Cash)
      .field("P1", &MainMenu::P1)
      .field("PP", &MainMenu::PP)
      .method("MainMenuFunc", &MainMenu::MainMenuFunc)
      .method("TruckSelect1", &MainMenu::TruckSelect1)
      .method("TruckSelect2", &MainMenu::TruckSelect2)
      .method("TruckSelect3", &MainMenu::TruckSelect3)
      .method("CarSelFun", &MainMenu::CarSelFun)
      .method("Selection1", &MainMenu::Selection1)
      .method("LevelCity", &MainMenu::LevelCity)
      .method("LevelOffroad", &MainMenu::LevelOffroad)
      .method("LevelParking", &MainMenu::LevelParking)
      .method("LateInvoke", &MainMenu::LateInvoke)
      .method("LateInvoke1", &MainMenu::LateInvoke1)
      .method("LateInvoke2", &MainMenu::LateInvoke2);
}

// ---- Start-up and every frame ----

void MainMenu::onFirstFrame() {
  // A level may have left the clock stopped and the sound paused, so both are released before the
  // menu's other start-up steps.
  clock().setTimeScale(1);
  world().audio().setPaused(false);
  openRequestedLevelSelections();
  initialiseStore();
  applyKeptMusicToggle();
  startSequence(StartingAds());
}

void MainMenu::onFrame() {
  // Read from the store on each frame, so a purchase shows here without buy having to touch this
  // label.
  if (TextLabel* label = require(Cash, "Cash")) label->text = "$" + std::to_string(settings().get("Cash"));
  // The key goes straight to BackPressOperation; the "Back" button takes backPressed instead,
  // which also asks for an interstitial ad.
  if (input().backPressed()) BackPressOperation();
}

// A level's "Next" button asks, through a stored flag, for its band's level
// selection to be open when the menu comes back. The flag is cleared
// unsaved: it is spent once the menu has opened.
void MainMenu::openRequestedLevelSelections() {
  for (const NextLevelFlag& flag : kNextLevelFlags) {
    if (settings().get(flag.key) != 1) continue;
    setOpen(this->*flag.panel, flag.panelField, true);
    setOpen(MainMenuPanal, "MainMenuPanal", false);
    settings().set(flag.key, 0);
  }
}

// Every truck gets an ownership key, the first truck of each class is owned
// on every visit, and a new player starts with no cash.
void MainMenu::initialiseStore() {
  for (const TruckClass& c : kTruckClasses)
    for (const Ref<SceneObject>& truck : this->*c.trucks) {
      if (!truck) continue;
      const std::string key = ownershipKey(c, *truck);
      // The has test keeps earlier purchases: writing 0 without it would take back each bought
      // truck whenever the menu opens.
      if (!settings().has(key)) settings().set(key, 0);
    }
  // An empty class yields no first truck and is passed over. The 1 overwrites whatever is stored,
  // including the 0 just given to a new key.
  for (const TruckClass& c : kTruckClasses)
    if (SceneObject* first = elementRef(this->*c.trucks, 0, c.trucksField)) settings().set(ownershipKey(c, *first), 1);
  if (!settings().has("CO")) settings().set("CO", 0);
  if (!settings().has("Cash")) settings().set("Cash", 0);
}

// Started last in onFirstFrame and run over several frames: it waits a tenth of a second, then
// shows the two top banners. Without an ad manager the banners are skipped.
TimedSequence MainMenu::StartingAds() {
  co_await waitSeconds(0.1);
  if (ADManager* ads = ADManager::Instance(world())) {
    ads->ShowBannerTopLeftSmall();
    ads->ShowBannerTopRightSmall();
  }
  co_await nextFrame();
}

// ---- Panels ----

bool MainMenu::isOpen(const Ref<SceneObject>& panel, std::string_view field) const {
  const SceneObject* p = require(panel, field);
  return p && p->activeSelf();
}

void MainMenu::setOpen(const Ref<SceneObject>& panel, std::string_view field, bool open) const {
  if (SceneObject* p = require(panel, field)) p->setActive(open);
}

// Either half works alone: if one panel is missing, the other is still switched.
void MainMenu::swapPanels(const Ref<SceneObject>& from, std::string_view fromField, const Ref<SceneObject>& to,
                          std::string_view toField) const {
  setOpen(from, fromField, false);
  setOpen(to, toField, true);
}

void MainMenu::hideAll(const std::vector<Ref<SceneObject>>& objects) const {
  for (const Ref<SceneObject>& o : objects)
    if (o) o->setActive(false);
}

// The back key walks one step back along the menu's path; the first rule
// that applies acts.
void MainMenu::BackPressOperation() {
  // Deeper panels are tested first. From the small truck's city levels, one press returns to
  // SmallTruckMode, the next to ModeSelection, the next to MainMenuPanal, and a fourth opens the
  // quit question. For each class any open level selection is enough, since the helper closes the
  // whole group.
  if (isOpen(SCityLevelSelection, "SCityLevelSelection") || isOpen(SOffroadLevelSelection, "SOffroadLevelSelection") ||
      isOpen(SParkLevelSelection, "SParkLevelSelection")) {
    LevelSelectioBack();
  } else if (isOpen(BCityLevelSelection, "BCityLevelSelection") ||
             isOpen(BOffroadLevelSelection, "BOffroadLevelSelection") ||
             isOpen(BParkLevelSelection, "BParkLevelSelection")) {
    LevelSelectioBack1();
  } else if (isOpen(BOCityLevelSelection, "BOCityLevelSelection") ||
             isOpen(BOOffroadLevelSelection, "BOOffroadLevelSelection")) {
    LevelSelectioBack2();
  } else if (isOpen(MainMenuPanal, "MainMenuPanal")) {
    // On the main panel the key works as a switch: the first press opens the quit question and the
    // second closes it, so the key alone never ends the game.
    if (isOpen(QuitPanal, "QuitPanal"))
      setOpen(QuitPanal, "QuitPanal", false);
    else
      Quit();
  } else if (isOpen(ModeSelection, "ModeSelection")) {
    swapPanels(ModeSelection, "ModeSelection", MainMenuPanal, "MainMenuPanal");
  } else if (isOpen(TruckSelection, "TruckSelection")) {
    backFromTruckSelection();
  } else if (isOpen(SmallTruckMode, "SmallTruckMode")) {
    backFromTruckMode(SmallTruckMode, "SmallTruckMode", TruckSel);
  } else if (isOpen(BigTruckMode, "BigTruckMode")) {
    backFromTruckMode(BigTruckMode, "BigTruckMode", TruckSel1);
  } else if (isOpen(OilTankerMode, "OilTankerMode")) {
    backFromTruckMode(OilTankerMode, "OilTankerMode", TruckSel2);
  }
}

// Closes all three small-truck selections without asking which was open, because closing a closed
// panel changes nothing. The class flag and the shown truck are left as they are.
void MainMenu::LevelSelectioBack() {
  setOpen(SCityLevelSelection, "SCityLevelSelection", false);
  setOpen(SOffroadLevelSelection, "SOffroadLevelSelection", false);
  setOpen(SParkLevelSelection, "SParkLevelSelection", false);
  setOpen(SmallTruckMode, "SmallTruckMode", true);
}

void MainMenu::LevelSelectioBack1() {
  setOpen(BCityLevelSelection, "BCityLevelSelection", false);
  setOpen(BOffroadLevelSelection, "BOffroadLevelSelection", false);
  setOpen(BParkLevelSelection, "BParkLevelSelection", false);
  setOpen(BigTruckMode, "BigTruckMode", true);
}

void MainMenu::LevelSelectioBack2() {
  setOpen(BOCityLevelSelection, "BOCityLevelSelection", false);
  setOpen(BOOffroadLevelSelection, "BOOffroadLevelSelection", false);
  setOpen(OilTankerMode, "OilTankerMode", true);
}

void MainMenu::Quit() { setOpen(QuitPanal, "QuitPanal", true); }

// Any class may have been on display, so the trucks of all three are hidden. Clearing the flags
// makes later browse, select and buy presses act on no class until openClass sets one.
void MainMenu::backFromTruckSelection() {
  swapPanels(TruckSelection, "TruckSelection", ModeSelection, "ModeSelection");
  hideAll(TruckSel);
  hideAll(TruckSel1);
  hideAll(TruckSel2);
  clearClassFlags();
}

// The chosen truck is still active here, since choose swaps panels without hiding it; only the
// given class's trucks need hiding.
void MainMenu::backFromTruckMode(const Ref<SceneObject>& modePanel, std::string_view field,
                                 const std::vector<Ref<SceneObject>>& trucks) {
  swapPanels(modePanel, field, ModeSelection, "ModeSelection");
  hideAll(trucks);
  clearClassFlags();
}

// ---- Buttons ----

void MainMenu::MainMenuFunc(const std::string& btn_name) {
  struct Row {
    std::string_view name;
    void (*act)(MainMenu&);
  };
  // The size must equal the number of rows. One too many would add a row with an empty name and a
  // null act, which an empty button name would match and call.
  static constexpr std::array<Row, 21> kRows{{
      {"Play", [](MainMenu& m) { m.play(); }},
      {"Sound", [](MainMenu& m) { m.toggleSound(); }},
      {"Rate", [](MainMenu& m) { m.openPage("url.store_page"); }},
      {"MST", [](MainMenu& m) { m.openClass(kTruckClasses[0]); }},
      {"MLT", [](MainMenu& m) { m.openClass(kTruckClasses[1]); }},
      {"MOT", [](MainMenu& m) { m.openClass(kTruckClasses[2]); }},
      {"SCLS",
       [](MainMenu& m) {
         m.swapPanels(m.SmallTruckMode, "SmallTruckMode", m.SCityLevelSelection, "SCityLevelSelection");
       }},
      {"SOLS",
       [](MainMenu& m) {
         m.swapPanels(m.SmallTruckMode, "SmallTruckMode", m.SOffroadLevelSelection, "SOffroadLevelSelection");
       }},
      {"SPLS",
       [](MainMenu& m) {
         m.swapPanels(m.SmallTruckMode, "SmallTruckMode", m.SParkLevelSelection, "SParkLevelSelection");
       }},
      {"BCLS",
       [](MainMenu& m) { m.swapPanels(m.BigTruckMode, "BigTruckMode", m.BCityLevelSelection, "BCityLevelSelection"); }},
      {"BOLS",
       [](MainMenu& m) {
         m.swapPanels(m.BigTruckMode, "BigTruckMode", m.BOffroadLevelSelection, "BOffroadLevelSelection");
       }},
      {"BPLS",
       [](MainMenu& m) { m.swapPanels(m.BigTruckMode, "BigTruckMode", m.BParkLevelSelection, "BParkLevelSelection"); }},
      {"BOCLS",
       [](MainMenu& m) {
         m.swapPanels(m.OilTankerMode, "OilTankerMode", m.BOCityLevelSelection, "BOCityLevelSelection");
       }},
      {"BOOLS",
       [](MainMenu& m) {
         m.swapPanels(m.OilTankerMode, "OilTankerMode", m.BOOffroadLevelSelection, "BOOffroadLevelSelection");
       }},
      {"Quit", [](MainMenu& m) { m.quitPressed(); }},
      {"Yes", [](MainMenu& m) { m.world().app().quit(); }},
      {"No", [](MainMenu& m) { m.setOpen(m.QuitPanal, "QuitPanal", false); }},
      {"PP", [](MainMenu& m) { m.openPage("url.maker_page"); }},
      {"Back", [](MainMenu& m) { m.backPressed(); }},
      {"VelmoraAd", [](MainMenu& m) { m.openPage("url.sibling_game_1"); }},
      {"DastrelAd", [](MainMenu& m) { m.openPage("url.sibling_game_2"); }},
  }};
  for (const Row& row : kRows)
    if (row.name == btn_name) {
      row.act(*this);
      return;
    }
}

void MainMenu::play() { swapPanels(MainMenuPanal, "MainMenuPanal", ModeSelection, "ModeSelection"); }

// Image and player are both looked up before anything changes, so a missing one leaves the icon,
// the music, sound1 and the stored option as they were.
void MainMenu::toggleSound() {
  ImageWidget* image = require(Sound_btn, "Sound_btn");
  SoundPlayer* music = require(Sadss, "Sadss");
  if (!image || !music) return;
  if (sound1) {
    image->sprite = Msoff;
    music->stop();
    sound1 = false;
  } else {
    image->sprite = MSon;
    sound1 = true;
    music->play();
  }
  // The game keeps the toggle for the next visit and the next start.
  writeOption(settings(), GameOption::Music, sound1 ? 1 : 0);
  settings().save();
}

void MainMenu::applyKeptMusicToggle() {
  // Handles only the off case: with the option on, or sound1 already false, the scene's own state
  // stands.
  if (readOption(settings(), GameOption::Music) != 0 || !sound1) return;
  // Off when the player left it off: the toggle's own path, without writing it again.
  ImageWidget* image = require(Sound_btn, "Sound_btn");
  SoundPlayer* music = require(Sadss, "Sadss");
  if (!image || !music) return;
  image->sprite = Msoff;
  music->stop();
  sound1 = false;
}

// The addresses are settings of the build; the application checks them and
// opens them without a shell.
void MainMenu::openPage(std::string_view settingKey) {
  const std::optional<std::string> url = world().config().text(settingKey);
  if (!url) {
    log().log("No web page is set for " + std::string(settingKey));
    return;
  }
  if (!world().app().openWebPage(*url)) log().log("The web page of " + std::string(settingKey) + " was refused");
}

void MainMenu::openClass(const TruckClass& truckClass) {
  swapPanels(ModeSelection, "ModeSelection", TruckSelection, "TruckSelection");
  openBrowser(truckClass);
  // Clearing comes before setting, since the other order would wipe the new flag too. It leaves
  // one class flagged, even when openBrowser found no truck to show.
  clearClassFlags();
  this->*truckClass.flag = true;
}

void MainMenu::quitPressed() {
  Quit();
  showSecondaryInterstitial();
}

void MainMenu::backPressed() {
  BackPressOperation();
  showSecondaryInterstitial();
}

void MainMenu::showSecondaryInterstitial() {
  if (ADManager* ads = ADManager::Instance(world())) ads->ShowSecondaryInterstitial();
}

// ---- Truck shop ----

void MainMenu::TruckSelect1() { openBrowser(kTruckClasses[0]); }
// Unlike openClass, these neither swap panels nor change the class flags, so browsing and buying
// keep following the class flagged before.
void MainMenu::TruckSelect2() { openBrowser(kTruckClasses[1]); }
void MainMenu::TruckSelect3() { openBrowser(kTruckClasses[2]); }

void MainMenu::openBrowser(const TruckClass& truckClass) {
  std::int32_t& position = this->*truckClass.position;
  position = settings().get(truckClass.openingKey);
  log().trace(std::to_string(position));
  SceneObject* truck = truckAt(truckClass);
  if (!truck) return;
  truck->setActive(true);
  showView(truckClass, *truck, false);
}

// Gives null when the position has no element, for example a stored opening position past the
// array's end, so each caller tests the result before using it.
SceneObject* MainMenu::truckAt(const TruckClass& truckClass) const {
  return elementRef(this->*truckClass.trucks, this->*truckClass.position, truckClass.trucksField);
}

std::string MainMenu::ownershipKey(const TruckClass& truckClass, const SceneObject& truck) const {
  return truck.name() + std::string(truckClass.ownershipSuffix);
}

bool MainMenu::owned(const TruckClass& truckClass, const SceneObject& truck) const {
  return settings().get(ownershipKey(truckClass, truck)) == 1;
}

// The big truck and the oil tanker read the same price array, so their trucks at equal positions
// cost the same.
const std::int32_t* MainMenu::priceAt(const TruckClass& truckClass) const {
  return element(this->*truckClass.prices, this->*truckClass.position, truckClass.pricesField);
}

void MainMenu::ownedView(bool withPricePanel) {
  if (ButtonWidget* select = require(Sel, "Sel")) select->interactable = true;
  if (ButtonWidget* buyButton = require(Bu, "Bu")) buyButton->object().setActive(false);
  if (withPricePanel) setOpen(PP, "PP", false);
}

void MainMenu::forSaleView(const TruckClass& truckClass, bool withPricePanel) {
  TextLabel* price = require(P1, "P1");
  const std::int32_t* amount = priceAt(truckClass);
  // Needs both label and price; if either is missing, the old text stays but the buttons below
  // still switch to the sale state.
  if (price && amount) price->text = "$" + std::to_string(*amount);
  if (ButtonWidget* select = require(Sel, "Sel")) select->interactable = false;
  if (ButtonWidget* buyButton = require(Bu, "Bu")) buyButton->object().setActive(true);
  if (withPricePanel) setOpen(PP, "PP", true);
}

void MainMenu::showView(const TruckClass& truckClass, const SceneObject& truck, bool withPricePanel) {
  if (owned(truckClass, truck))
    ownedView(withPricePanel);
  else
    forSaleView(truckClass, withPricePanel);
}

// The wait starts for each press, even one that browsed nothing, and is what makes the two arrows
// pressable again after browse disabled them.
void MainMenu::CarSelFun(const std::string& btn_Nam) {
  if (btn_Nam == "Left" || btn_Nam == "Right")
    for (const TruckClass& c : kTruckClasses)
      if (this->*c.flag) browse(c, btn_Nam == "Left");
  startSequence(WaitToInteract());
}

void MainMenu::browse(const TruckClass& truckClass, bool toLeft) {
  setBrowseInteractable(false);
  // Must run before the position moves, because truckAt looks up the current one; afterwards the
  // old truck would stay on display beside the new.
  if (SceneObject* shown = truckAt(truckClass)) shown->setActive(false);
  std::int32_t& position = this->*truckClass.position;
  // With three positions, Left from 0 gives -1 and so wraps to 2, and Right from 2 wraps to 0;
  // Left from 2 simply gives 1.
  if (toLeft)
    position = position - 1 < 0 ? kBrowsePositions - 1 : position - 1;
  else
    position = position == kBrowsePositions - 1 ? 0 : position + 1;
  SceneObject* truck = truckAt(truckClass);
  if (!truck) return;
  truck->setActive(true);
  showView(truckClass, *truck, true);
}

// Keeps a second browse press from landing before the truck has changed.
TimedSequence MainMenu::WaitToInteract() {
  co_await waitSeconds(1);
  setBrowseInteractable(true);
}

void MainMenu::setBrowseInteractable(bool interactable) {
  if (ButtonWidget* left = require(Left, "Left")) left->interactable = interactable;
  if (ButtonWidget* right = require(Right, "Right")) right->interactable = interactable;
}

void MainMenu::Selection1(const std::string& btn_SelName) {
  for (const TruckClass& c : kTruckClasses) {
    if (!(this->*c.flag)) continue;
    log().trace(c.shopLine);
    if (btn_SelName == "Select") {
      choose(c);
    } else if (btn_SelName == "Buy") {
      if (c.logsPurchase) log().trace("B2");
      buy(c);
    }
  }
}

// Only an owned truck can be chosen; the level scenes activate the truck
// whose number the display object's name gives.
void MainMenu::choose(const TruckClass& truckClass) {
  SceneObject* truck = truckAt(truckClass);
  if (!truck || !owned(truckClass, *truck)) return;
  const std::string& name = truck->name();
  std::int32_t number = 0;
  const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), number);
  // The whole name must be a number: "12" passes, "12a" parses 12 but stops before the end, and an
  // empty name gives an error.
  if (error != std::errc() || end != name.data() + name.size()) {
    diagnostic(truckClass.trucksField, "element " + std::to_string(this->*truckClass.position) + " is named \"" + name +
                                           "\", which is not a truck number");
    return;
  }
  Carnum = number;
  // Big truck and oil tanker write the same key, so the later choice replaces the earlier. Unlike
  // buy, this makes no save call.
  settings().set(truckClass.choiceKey, number);
  swapPanels(TruckSelection, "TruckSelection", this->*truckClass.nextPanel, truckClass.nextPanelField);
}

// A purchase is saved at once: the player has paid for it.
void MainMenu::buy(const TruckClass& truckClass) {
  SceneObject* truck = truckAt(truckClass);
  if (!truck) return;
  const std::string key = ownershipKey(truckClass, *truck);
  if (settings().get(key) != 0) return;
  const std::int32_t* price = priceAt(truckClass);
  if (!price) return;
  const std::int32_t cash = settings().get("Cash");
  // Exact cash is enough: with 500 against a price of 500 the purchase goes through and leaves 0.
  if (cash < *price) return;
  if (truckClass.logsPurchase) log().trace("C2");
  // Ownership and payment both go into the store ahead of the one save below, so that save covers
  // the two together.
  settings().set(key, 1);
  // Widened before the minus sign, since negating the lowest 32-bit value would overflow.
  addToCount(settings(), "Cash", -std::int64_t{*price});
  settings().save();
  ownedView(true);
}

// ---- Level start ----

void MainMenu::LevelCity(std::int32_t Level) { startLevel(Level, "LateInvoke"); }
void MainMenu::LevelOffroad(std::int32_t Level) { startLevel(Level, "LateInvoke1"); }
void MainMenu::LevelParking(std::int32_t Level) { startLevel(Level, "LateInvoke2"); }

// levelNo is set at once and not with the delayed load, because a LevelSeletion panel reads it as
// soon as it is created. The loading panel is on show during the wait.
void MainMenu::startLevel(std::int32_t level, std::string_view lateMethod) {
  levelNo = level;
  setOpen(LoadingPanal, "LoadingPanal", true);
  callLater(lateMethod, kLevelStartDelay);
}

void MainMenu::LateInvoke() { loadLevelScene("LateInvoke", "GamePlay"); }
void MainMenu::LateInvoke1() { loadLevelScene("LateInvoke1", "GamePlayOffroad"); }
void MainMenu::LateInvoke2() { loadLevelScene("LateInvoke2", "GamePlayParking"); }

// The first scheduled load wins; later presses only changed the level.
void MainMenu::loadLevelScene(std::string_view lateMethod, std::string_view scene) {
  // With a delay of 7, presses at 0 and 3 on levels of one mode schedule calls for 7 and 10; the
  // first drops the second here, so the scene loads once, with levelNo from the later press.
  cancelCalls(lateMethod);
  world().loadScene(scene);
}

}  // namespace hauler
