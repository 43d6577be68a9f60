// The menu scene from start-up to a level and back: panels and the back
// key, music, the truck shop, the level start, the next-level flags and the
// round trip through a completed city level.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/memory_store.h"
#include "menus/LevelLockImages.h"
#include "menus/MainMenu.h"
#include "services/ADManager.h"
#include "tests/support/test_runtime.h"

namespace hauler {
namespace {

using ::testing::UnorderedElementsAreArray;

// Stands in for a city level's run manager: its "Next" button does what the
// real one does, for the band of the level just played.
class CityRunFixture : public ScriptComponent {
 public:
  // Registers Next under its name, so that a button in the scene file can call it.
  static void describe(TypeBuilder<CityRunFixture>& t) { t.method("Next", &CityRunFixture::Next); }
  void Next() {
    static constexpr const char* kFlags[] = {"isnext", "isnext1", "isnext2"};
    // Integer division picks the band: 0 to 19 give "isnext", 20 to 39 "isnext1" and 40 to 59
    // "isnext2". A level outside 0 to 59 would index past the three names.
    settings().set(kFlags[MainMenu::levelNo / 20], 1);
    // Saved before the scene change, which is why the round trip test still finds 1 in the saved
    // values after the menu has reset the flag.
    settings().save();
    world().loadScene("MainMenu");
  }
};

// Scene files kept beside this test, separate from the scenes the game ships.
const std::filesystem::path kScenes = std::filesystem::path(__FILE__).parent_path() / "scenes";

// Each name here needs an entry in the table inside panel(). openPanels() and showOnly()
// dereference what panel() returns, so a name without an entry would give them an empty reference.
const char* const kPanels[] = {"LoadingPanal",
                               "MainMenuPanal",
                               "ModeSelection",
                               "QuitPanal",
                               "TruckSelection",
                               "SCityLevelSelection",
                               "SOffroadLevelSelection",
                               "SParkLevelSelection",
                               "BCityLevelSelection",
                               "BOffroadLevelSelection",
                               "BParkLevelSelection",
                               "BOCityLevelSelection",
                               "BOOffroadLevelSelection",
                               "SmallTruckMode",
                               "BigTruckMode",
                               "OilTankerMode"};

// Runs the whole menu on a runtime with an in-memory store. Tests seed the store, open the menu,
// press buttons or call the menu's handlers directly, then compare open panels, shown trucks,
// stored keys and the log.
class MenuScenario : public ::testing::Test {
 protected:
  MenuScenario() : rt(options()) {
    // Both are static and keep the values of the previous test unless reset.
    MainMenu::levelNo = 0;
    MainMenu::Carnum = 0;
    rt.scenes().addFile("Startup", kScenes / "startup.json");
    rt.scenes().addFile("MainMenu", kScenes / "menu.json");
    rt.scenes().addFile("GamePlay", kScenes / "city_level.json");
    // The offroad and parking levels need only exist under their scene names, since the tests
    // check which one was loaded and nothing inside it.
    rt.scenes().addBuilder("GamePlayOffroad", [](World& w) { w.create("Offroad"); });
    rt.scenes().addBuilder("GamePlayParking", [](World& w) { w.create("Parking"); });
  }
  RuntimeOptions options() {
    RuntimeOptions o = test::gameOptions();
    o.registerComponents = [](ComponentRegistry& r) {
      registerAllComponents(r);
      r.add<CityRunFixture>("CityRunFixture");
    };
    auto s = std::make_unique<MemoryStore>();
    // The runtime takes ownership of the store; this raw pointer lets the tests seed and inspect
    // it.
    store = s.get();
    o.settings = std::move(s);
    return o;
  }
  // Loads the menu and runs its first frame.
  void openMenu() {
    std::string error;
    // ASSERT returns from this helper only, so after a failed load the calling test records the
    // failure and still continues.
    ASSERT_TRUE(rt.load("MainMenu", &error)) << error;
    rt.step();
  }
  // Looked up on every call, because each load of the menu scene creates a new MainMenu. A
  // reference kept across a load would dangle.
  MainMenu& menu() { return *rt.world().findFirst<MainMenu>(); }
  Ref<SceneObject> panel(std::string_view name) {
    const MainMenu& m = menu();
    const std::pair<std::string_view, const Ref<SceneObject>*> all[] = {
        {"LoadingPanal", &m.LoadingPanal},
        {"MainMenuPanal", &m.MainMenuPanal},
        {"ModeSelection", &m.ModeSelection},
        {"QuitPanal", &m.QuitPanal},
        {"TruckSelection", &m.TruckSelection},
        {"SCityLevelSelection", &m.SCityLevelSelection},
        {"SOffroadLevelSelection", &m.SOffroadLevelSelection},
        {"SParkLevelSelection", &m.SParkLevelSelection},
        {"BCityLevelSelection", &m.BCityLevelSelection},
        {"BOffroadLevelSelection", &m.BOffroadLevelSelection},
        {"BParkLevelSelection", &m.BParkLevelSelection},
        {"BOCityLevelSelection", &m.BOCityLevelSelection},
        {"BOOffroadLevelSelection", &m.BOOffroadLevelSelection},
        {"SmallTruckMode", &m.SmallTruckMode},
        {"BigTruckMode", &m.BigTruckMode},
        {"OilTankerMode", &m.OilTankerMode},
    };
    for (const auto& [n, ref] : all)
      if (n == name) return *ref;
    // A misspelt name fails the test here with its text and yields an empty reference.
    ADD_FAILURE() << "no panel " << name;
    return {};
  }
  std::vector<std::string> openPanels() {
    std::vector<std::string> out;
    for (const char* name : kPanels)
      if (panel(name)->activeSelf()) out.emplace_back(name);
    return out;
  }
  // Closes everything before opening the wanted panels. Only panels change: the shown trucks and
  // the class flags keep their state, which some tests rely on.
  void showOnly(const std::vector<std::string>& names) {
    for (const char* name : kPanels) panel(name)->setActive(false);
    for (const std::string& name : names) panel(name)->setActive(true);
  }
  // Releasing after a single step makes this one press, and the next call counts as a new press.
  void backKey() {
    rt.input().press(InputState::kBackKey);
    rt.step();
    rt.input().release(InputState::kBackKey);
  }
  // Presses like a player, so a locked or non-interactable button fails the test. Tests that must
  // get past such a button call the menu's handler directly.
  void click(std::string_view button) { ASSERT_TRUE(rt.press(button)) << button; }
  // Collects from the truck lists of all three classes, so a truck left visible in another class
  // shows up too.
  std::vector<std::string> shownTrucks() {
    std::vector<std::string> out;
    for (const auto* trucks : {&menu().TruckSel, &menu().TruckSel1, &menu().TruckSel2})
      for (const auto& t : *trucks)
        if (t->activeSelf()) out.push_back(t->name());
    return out;
  }
  int diagnostics() {
    int n = 0;
    for (const LogLine& line : rt.log().lines()) n += line.level == LogLine::Level::Diagnostic;
    return n;
  }

  // Must stay declared before rt. Members are initialised in declaration order, and options() sets
  // this pointer while rt is being built; declared later, its nullptr initialiser would overwrite
  // the pointer.
  MemoryStore* store = nullptr;
  Runtime rt;
};

// ---- Start-up ----

TEST_F(MenuScenario, FirstStartLeadsIntoTheMenuAndSetsUpTheStore) {
  ASSERT_TRUE(rt.load("Startup"));
  // One step carries the start scene over to the menu, and the next runs the menu's first frame.
  rt.step();
  ASSERT_EQ(rt.world().activeSceneName(), "MainMenu");
  rt.step();
  for (const char* key : {"Cash", "CO"}) {
    // The key is checked apart from its value, so that a zero that was written is told from a key
    // that was never set.
    EXPECT_TRUE(store->has(key)) << key;
    EXPECT_EQ(store->get(key), 0) << key;
  }
  // Three trucks per class, numbered through: the first of each, 0, 3 and 6, is owned from the
  // start. The keys of the third class end in "IsUnLocks".
  const std::pair<const char*, int> trucks[] = {{"0IsUnLock", 1},  {"1IsUnLock", 0},  {"2IsUnLock", 0},
                                                {"3IsUnLock", 1},  {"4IsUnLock", 0},  {"5IsUnLock", 0},
                                                {"6IsUnLocks", 1}, {"7IsUnLocks", 0}, {"8IsUnLocks", 0}};
  for (const auto& [key, value] : trucks) {
    EXPECT_TRUE(store->has(key)) << key;
    EXPECT_EQ(store->get(key), value) << key;
  }
  EXPECT_FALSE(store->has("Levels_no"));
  EXPECT_EQ(store->saveCount(), 0);  // nothing of this is saved
  EXPECT_EQ(rt.world().findNamed("CashLabel")->get<TextLabel>()->text, "$0");
  EXPECT_THAT(openPanels(), UnorderedElementsAreArray({"MainMenuPanal"}));
  EXPECT_EQ(rt.world().clock().timeScale(), 1.0f);
}

TEST_F(MenuScenario, FirstTruckOfEveryClassIsOwnedOnEveryVisitAndBoughtTrucksStay) {
  // The first truck is stored as not owned, to show that opening the menu sets it back to owned
  // while the bought truck 2 and the cash are kept.
  store->set("0IsUnLock", 0);
  store->set("2IsUnLock", 1);
  store->set("Cash", 1234);
  // A menu opened from a paused state must run again, so both the clock and the audio are stopped
  // beforehand.
  rt.world().clock().setTimeScale(0);
  rt.audio().setPaused(true);
  openMenu();
  EXPECT_EQ(store->get("0IsUnLock"), 1);
  EXPECT_EQ(store->get("2IsUnLock"), 1);
  EXPECT_EQ(store->get("Cash"), 1234);
  EXPECT_EQ(rt.world().findNamed("CashLabel")->get<TextLabel>()->text, "$1234");
  EXPECT_EQ(rt.world().clock().timeScale(), 1.0f);
  EXPECT_FALSE(rt.audio().paused());
}

// ---- Panels and the back key ----

struct BackCase {
  // Panels open when the key is pressed, and those expected open after it.
  std::vector<std::string> before, after;
};

TEST_F(MenuScenario, BackKeyStepsBackOnePanelByTheFirstRuleThatApplies) {
  // Panels of one rule close together: the offroad and parking selections of the small truck both
  // give way to SmallTruckMode. Only one rule runs per press, so BOCityLevelSelection stays open
  // in the third row. The quit panel opens and closes over the main panel, but alone it does not
  // react.
  const BackCase cases[] = {
      {{"SCityLevelSelection", "MainMenuPanal"}, {"SmallTruckMode", "MainMenuPanal"}},
      {{"SOffroadLevelSelection", "SParkLevelSelection"}, {"SmallTruckMode"}},
      {{"BParkLevelSelection", "BOCityLevelSelection"}, {"BigTruckMode", "BOCityLevelSelection"}},
      {{"BOOffroadLevelSelection"}, {"OilTankerMode"}},
      {{"MainMenuPanal"}, {"MainMenuPanal", "QuitPanal"}},
      {{"MainMenuPanal", "QuitPanal"}, {"MainMenuPanal"}},
      {{"ModeSelection", "TruckSelection"}, {"MainMenuPanal", "TruckSelection"}},
      {{"TruckSelection"}, {"ModeSelection"}},
      {{"SmallTruckMode"}, {"ModeSelection"}},
      {{"BigTruckMode"}, {"ModeSelection"}},
      {{"OilTankerMode"}, {"ModeSelection"}},
      {{"QuitPanal"}, {"QuitPanal"}},
  };
  openMenu();
  for (const BackCase& c : cases) {
    // The menu is loaded once for all rows, so each row has to set its own starting panels.
    showOnly(c.before);
    backKey();
    EXPECT_THAT(openPanels(), UnorderedElementsAreArray(c.after)) << ::testing::PrintToString(c.before);
  }
  EXPECT_EQ(diagnostics(), 0);
}

TEST_F(MenuScenario, BackFromTheTruckPanelsHidesTheirTrucksAndClearsTheClass) {
  openMenu();
  click("Play");
  click("MLT");
  EXPECT_TRUE(menu().T);
  EXPECT_THAT(shownTrucks(), UnorderedElementsAreArray({"3"}));
  // The first trucks of the two other classes are switched on by hand, so an empty result proves
  // that leaving the truck panel hides all three classes.
  for (const auto* trucks : {&menu().TruckSel, &menu().TruckSel2}) (*trucks)[0]->setActive(true);
  backKey();
  EXPECT_THAT(openPanels(), UnorderedElementsAreArray({"ModeSelection"}));
  EXPECT_TRUE(shownTrucks().empty());
  EXPECT_FALSE(menu().S || menu().T || menu().O);

  // From an environment panel only that class's trucks are hidden.
  for (const auto* trucks : {&menu().TruckSel, &menu().TruckSel1}) (*trucks)[0]->setActive(true);
  // The flag is set for one class while the panel of another is open. Truck 3 is hidden as
  // belonging to BigTruckMode, truck 0 stays, and the flag is cleared all the same.
  menu().S = true;
  showOnly({"BigTruckMode"});
  backKey();
  EXPECT_THAT(shownTrucks(), UnorderedElementsAreArray({"0"}));
  EXPECT_FALSE(menu().S);
}

TEST_F(MenuScenario, QuitConfirmationAndCaseSensitiveButtonNames) {
  openMenu();
  // Calls the handler directly with a lower-case name, which must match no button and leave the
  // panels alone.
  menu().MainMenuFunc("play");
  EXPECT_THAT(openPanels(), UnorderedElementsAreArray({"MainMenuPanal"}));
  click("Quit");
  EXPECT_THAT(openPanels(), UnorderedElementsAreArray({"MainMenuPanal", "QuitPanal"}));
  click("No");
  EXPECT_THAT(openPanels(), UnorderedElementsAreArray({"MainMenuPanal"}));
  // Opening the confirmation and answering "No" must not ask the application to quit; only "Yes"
  // does.
  EXPECT_EQ(rt.app().quitRequests, 0);
  click("Quit");
  click("Yes");
  EXPECT_EQ(rt.app().quitRequests, 1);
}

TEST_F(MenuScenario, WebPageButtonsOpenTheirSettingsAddressesOnly) {
  rt.world().config().set("url.store_page", "https://store.example/hauler");
  rt.world().config().set("url.maker_page", "https://maker.example");
  rt.world().config().set("url.sibling_game_1", "https://store.example/velmora");
  // An address that is no web page must end among the refused pages. The other three are compared
  // in the order of their buttons.
  rt.world().config().set("url.sibling_game_2", "javascript:alert(1)");
  openMenu();
  for (const char* button : {"Rate", "PP", "VelmoraAd", "DastrelAd"}) click(button);
  EXPECT_THAT(rt.app().openedPages, ::testing::ElementsAre("https://store.example/hauler", "https://maker.example",
                                                           "https://store.example/velmora"));
  EXPECT_THAT(rt.app().refusedPages, ::testing::ElementsAre("javascript:alert(1)"));
}

TEST_F(MenuScenario, SoundButtonTurnsTheMusicOffFirstThenOnAgain) {
  openMenu();
  SoundPlayer& music = *menu().Sadss;
  ImageWidget& image = *menu().Sound_btn;
  // The picture says "off" while the music plays. The first press still stops the music, so the
  // button follows the sound state and not the picture.
  image.sprite = menu().Msoff;  // whatever the button showed before
  ASSERT_TRUE(music.isPlaying());
  click("Sound");
  EXPECT_FALSE(music.isPlaying());
  EXPECT_FALSE(menu().sound1);
  EXPECT_EQ(image.sprite, menu().Msoff);
  click("Sound");
  EXPECT_TRUE(music.isPlaying());
  EXPECT_TRUE(menu().sound1);
  EXPECT_EQ(image.sprite, menu().MSon);
}

// ---- Truck shop ----

TEST_F(MenuScenario, BrowsingWrapsAroundAndLocksTheBrowseButtonsForOneSecond) {
  openMenu();
  click("Play");
  click("MST");
  EXPECT_THAT(openPanels(), UnorderedElementsAreArray({"TruckSelection"}));
  EXPECT_THAT(shownTrucks(), UnorderedElementsAreArray({"0"}));
  EXPECT_TRUE(menu().Sel->interactable);
  EXPECT_FALSE(menu().Bu->object().activeSelf());

  // Left from position 0 wraps to 2, the last of three trucks. That truck is not owned, so its
  // price and the buy button appear and selecting is disabled.
  click("LeftButton");
  EXPECT_EQ(menu().TruckIndex, 2);
  EXPECT_THAT(shownTrucks(), UnorderedElementsAreArray({"2"}));
  EXPECT_EQ(menu().P1->text, "$2500");
  EXPECT_FALSE(menu().Sel->interactable);
  EXPECT_TRUE(menu().Bu->object().activeSelf());
  EXPECT_TRUE(menu().PP->activeSelf());
  EXPECT_FALSE(rt.press("RightButton"));  // locked
  // With 60 steps a second the buttons are still locked after 59 steps and free again on the 60th.
  rt.step(59);
  EXPECT_FALSE(menu().Left->interactable);
  rt.step();
  EXPECT_TRUE(menu().Left->interactable);
  EXPECT_TRUE(menu().Right->interactable);

  click("RightButton");
  EXPECT_THAT(shownTrucks(), UnorderedElementsAreArray({"0"}));
  EXPECT_FALSE(menu().PP->activeSelf());
  // The click just above locked the browse buttons again, so the handler is called directly; two
  // steps lead from 0 to 2.
  menu().CarSelFun("Right");
  menu().CarSelFun("Right");
  EXPECT_EQ(menu().TruckIndex, 2);
}

// One attempt to buy: the class and position to browse to, the cash and ownership beforehand, and
// the outcome.
struct PurchaseCase {
  const char* what;
  const char* classButton;
  int presses;  // "Right" presses from the opening position
  std::int32_t cash;
  const char* key;
  std::int32_t ownedBefore;
  bool bought;
  std::int32_t cashAfter;
};

TEST_F(MenuScenario, BuyingNeedsTheFullPriceAndAnUnownedTruckAndSavesAtOnce) {
  // The first row hits the price of 1000 exactly and must succeed, the second misses it by one.
  // The big truck at position 2 costs 6000, leaving 1000 of 7000. The tanker at position 1 costs
  // 3000, the same as the big truck there.
  const PurchaseCase cases[] = {
      {"exact cash", "MST", 1, 1000, "1IsUnLock", 0, true, 0},
      {"one dollar short", "MST", 1, 999, "1IsUnLock", 0, false, 999},
      {"already owned", "MST", 2, 9000, "2IsUnLock", 1, false, 9000},
      {"big truck", "MLT", 2, 7000, "5IsUnLock", 0, true, 1000},
      {"oil tanker shares the big truck prices", "MOT", 1, 3000, "7IsUnLocks", 0, true, 0},
  };
  for (const PurchaseCase& c : cases) {
    SCOPED_TRACE(c.what);
    store->set("Cash", c.cash);
    // The store is shared by all rows, so ownership is set explicitly: the first row's purchase
    // would otherwise carry over into the second.
    store->set(c.key, c.ownedBefore);
    // Saving the setup first lets the checks below see only the writes and the save of the
    // purchase itself.
    store->save();
    const int savesBefore = store->saveCount();
    openMenu();
    click("Play");
    click(c.classButton);
    // Calls the handler rather than the button, since a second press within one second would meet
    // the locked button.
    for (int i = 0; i < c.presses; ++i) menu().CarSelFun("Right");
    // The buy button may be hidden for an owned truck, so the handler itself is asked and must
    // refuse on its own.
    menu().Selection1("Buy");
    EXPECT_EQ(store->get(c.key), c.bought || c.ownedBefore ? 1 : 0);
    EXPECT_EQ(store->get("Cash"), c.cashAfter);
    EXPECT_EQ(store->saveCount(), savesBefore + (c.bought ? 1 : 0));
    if (c.bought) {
      EXPECT_FALSE(store->hasPendingWrites());
      EXPECT_TRUE(menu().Sel->interactable);
      EXPECT_FALSE(menu().Bu->object().activeSelf());
      EXPECT_FALSE(menu().PP->activeSelf());
    }
  }
}

TEST_F(MenuScenario, SelectingChoosesOnlyOwnedTrucksAndBigTruckAndTankerShareTheChoiceKey) {
  openMenu();
  click("Play");
  click("MST");
  menu().CarSelFun("Right");
  EXPECT_FALSE(rt.press("SelectButton"));  // not interactable: the for-sale view
  // The direct call skips the disabled button, to show that the handler also checks ownership.
  menu().Selection1("Select");
  EXPECT_EQ(MainMenu::Carnum, 0);
  EXPECT_FALSE(store->has("Cars_no"));
  EXPECT_THAT(openPanels(), UnorderedElementsAreArray({"TruckSelection"}));

  // Ownership is granted with the menu already open, and the selections below go through, so the
  // menu reads these keys after its first frame.
  store->set("5IsUnLock", 1);
  store->set("7IsUnLocks", 1);
  showOnly({"ModeSelection"});
  click("MLT");
  // Left wraps to position 2 of the big trucks. Their numbers start at 3, so truck 5 is chosen.
  menu().CarSelFun("Left");
  click("SelectButton");
  EXPECT_EQ(MainMenu::Carnum, 5);
  EXPECT_THAT(openPanels(), UnorderedElementsAreArray({"BigTruckMode"}));
  EXPECT_EQ(store->get("Cars_no1"), 5);

  showOnly({"ModeSelection"});
  click("MOT");
  // Position 1 of the tankers, whose numbers start at 6, is truck 7. It overwrites the 5 under the
  // shared key, and the small truck's key stays unset.
  menu().CarSelFun("Right");
  click("SelectButton");
  EXPECT_EQ(MainMenu::Carnum, 7);
  EXPECT_EQ(store->get("Cars_no1"), 7);
  EXPECT_FALSE(store->has("Cars_no"));
  EXPECT_THAT(openPanels(), UnorderedElementsAreArray({"OilTankerMode"}));
  EXPECT_TRUE(menu().TruckSel2[1]->activeSelf());  // stays shown until the back key
}

TEST_F(MenuScenario, PricesAndPositionsOutsideTheirArraysAreReportedNotRead) {
  // A stored opening position beyond the three big trucks, used in the second half of this test.
  store->set("Truck_no1", 5);
  openMenu();
  // Two prices for three trucks leave position 2 without a price.
  menu().Price = {0, 1000};
  // Plenty of cash, so a refused purchase cannot be explained by missing money.
  store->set("Cash", 100000);
  click("Play");
  click("MST");
  menu().CarSelFun("Left");
  EXPECT_TRUE(rt.log().contains("Menu: MainMenu.Price: has no element 2 (it holds 2)"));
  menu().Selection1("Buy");
  EXPECT_EQ(store->get("2IsUnLock"), 0);
  EXPECT_EQ(store->get("Cash"), 100000);

  showOnly({"ModeSelection"});
  click("MLT");  // opens at the stored position 5, which no truck holds
  EXPECT_TRUE(rt.log().contains("Menu: MainMenu.TruckSel1: has no element 5 (it holds 3)"));
  // With no truck at the current position, neither choosing nor buying may do anything: the cash
  // and the open panel stay as they were.
  menu().Selection1("Select");
  menu().Selection1("Buy");
  EXPECT_EQ(store->get("Cash"), 100000);
  EXPECT_THAT(openPanels(), UnorderedElementsAreArray({"TruckSelection"}));
}

// ---- Level start ----

TEST_F(MenuScenario, LevelButtonLoadsItsEnvironmentSevenSecondsLaterWithTheLatestLevel) {
  // The buttons that lead to a level selection, two level buttons pressed in turn, and the level
  // number and scene expected from the second.
  struct Case {
    std::vector<const char*> path;
    const char* first;
    const char* second;
    std::int32_t level;
    const char* scene;
  };
  // The level number is the band's start plus the local level: tanker 40 + 19 = 59, big truck 20 +
  // 2 = 22, small truck 0 + 5 = 5.
  const Case cases[] = {
      {{"Play", "MST", "SelectButton", "SCLS"}, "LevelSC3", "LevelSC5", 5, "GamePlay"},
      {{"Play", "MOT", "SelectButton", "BOOLS"}, "LevelOO0", "LevelOO19", 59, "GamePlayOffroad"},
      {{"Play", "MLT", "SelectButton", "BPLS"}, "LevelBP4", "LevelBP2", 22, "GamePlayParking"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scene);
    openMenu();
    for (const char* button : c.path) click(button);
    click(c.first);
    EXPECT_TRUE(menu().LoadingPanal->activeSelf());
    // The second level is pressed three seconds into the wait. It replaces the level number but
    // does not restart the delay.
    rt.runSeconds(3);
    click(c.second);
    EXPECT_EQ(MainMenu::levelNo, c.level);
    // Three seconds have passed, so 239 steps leave the wait one step short of seven seconds and
    // the next step loads the level.
    rt.step(4 * 60 - 1);
    EXPECT_EQ(rt.world().activeSceneName(), "MainMenu");
    rt.step();
    EXPECT_EQ(rt.world().activeSceneName(), c.scene);
    EXPECT_EQ(MainMenu::levelNo, c.level);
    // The second press must not leave another load waiting, which would otherwise go off inside
    // the level.
    EXPECT_EQ(rt.world().pendingCalls(), 0);
  }
}

// ---- Next-level flags and the round trip ----

TEST_F(MenuScenario, NextLevelFlagsReopenTheirLevelSelectionsAndAreSpent) {
  // Names differ only in case between the city flags and the parking flags, so "isnext" and
  // "IsNext" are separate keys.
  const std::pair<const char*, const char*> flags[] = {
      {"isnext", "SCityLevelSelection"},     {"isnext1", "BCityLevelSelection"},
      {"isnext2", "BOCityLevelSelection"},   {"isnext3", "SOffroadLevelSelection"},
      {"isnext4", "BOffroadLevelSelection"}, {"isnext5", "BOOffroadLevelSelection"},
      {"IsNext", "SParkLevelSelection"},     {"IsNext1", "BParkLevelSelection"},
  };
  for (const auto& [flag, panelName] : flags) {
    store->set(flag, 1);
    openMenu();
    EXPECT_THAT(openPanels(), UnorderedElementsAreArray({panelName})) << flag;
    // A spent flag is set to 0 and its key stays in the store.
    EXPECT_TRUE(store->has(flag));
    EXPECT_EQ(store->get(flag), 0) << flag;
  }
  // All flags are 0 again after the loop, so only these three count. Two flags at 1 open both of
  // their panels.
  store->set("isnext", 1);
  store->set("IsNext1", 1);
  store->set("isnext3", 2);
  openMenu();
  EXPECT_THAT(openPanels(), UnorderedElementsAreArray({"SCityLevelSelection", "BParkLevelSelection"}));
  EXPECT_EQ(store->get("isnext"), 0);
  EXPECT_EQ(store->get("IsNext1"), 0);
  EXPECT_EQ(store->get("isnext3"), 2);  // only 1 asks for a panel
}

TEST_F(MenuScenario, CompletingALevelAndPressingNextReturnsWithTheNextLevelOpen) {
  // Progress 4 opens the local levels 0 to 4. Level 0 has no overlay, so element 3 belongs to
  // level 4 and is hidden, while element 4 still covers level 5.
  store->set("Levels_no", 4);
  ASSERT_TRUE(rt.load("Startup"));
  rt.step(2);
  ASSERT_EQ(rt.world().activeSceneName(), "MainMenu");
  // This reference points into a component of the menu scene, so it is used only before the level
  // replaces that scene.
  const auto& cityLocks = rt.world().findFirst<LevelLockImages>()->levels;
  EXPECT_FALSE(cityLocks[3]->activeSelf());
  EXPECT_TRUE(cityLocks[4]->activeSelf());
  for (const char* button : {"Play", "MST", "SelectButton", "SCLS", "LevelSC4"}) click(button);
  // The level button waits seven seconds before it loads the scene.
  rt.runSeconds(7);
  ASSERT_EQ(rt.world().activeSceneName(), "GamePlay");
  rt.step();

  // The run manager opens the completion panel when the level is done.
  SceneObject* complete = nullptr;
  // The panel is still closed. The roots are searched directly because findNamed() does not return
  // hidden objects, which the check for LockSC5 further down depends on.
  for (const auto& root : rt.world().roots())
    if (root->name() == "LevelCompletePanel") complete = root.get();
  ASSERT_NE(complete, nullptr);
  complete->setActive(true);
  // Opening the panel runs the unlock writer: level 4 stores 4 + 1 = 5 and saves it.
  EXPECT_EQ(store->savedValues().at("Levels_no"), 5);
  click("Next");
  // This step carries out the scene change that "Next" asked for; the menu's first frame follows
  // in the step after the check.
  rt.step();
  ASSERT_EQ(rt.world().activeSceneName(), "MainMenu");
  rt.step();

  EXPECT_THAT(openPanels(), UnorderedElementsAreArray({"SCityLevelSelection"}));
  EXPECT_EQ(store->get("isnext"), 0);
  EXPECT_EQ(store->savedValues().at("isnext"), 1);      // the menu's reset is not saved
  EXPECT_EQ(rt.world().findNamed("LockSC5"), nullptr);  // local level 5 now open
  EXPECT_TRUE(rt.world().findNamed("LockSC6")->activeSelf());
  // The chosen level and truck are static and survive the two scene changes.
  EXPECT_EQ(MainMenu::levelNo, 4);
  EXPECT_EQ(MainMenu::Carnum, 0);

  backKey();
  EXPECT_THAT(openPanels(), UnorderedElementsAreArray({"SmallTruckMode"}));
  EXPECT_EQ(diagnostics(), 0);
}

}  // namespace
}  // namespace hauler

namespace hauler {
namespace {

TEST_F(MenuScenario, BackAndQuitButtonsAlsoShowTheSecondaryInterstitial) {
  openMenu();
  // Added to the menu that is already open; the step afterwards lets the new component start
  // before any button asks for an advertisement.
  rt.world().create("Ads").add<ADManager>([](ADManager& m) { m.interstitialPlacement = "menu-interstitial"; });
  rt.step();
  const std::string show = "secondary.show placement=menu-interstitial";
  click("Play");
  // Calls the handler by button name. The counts are totals, so "Back" brings the first show and
  // "Quit" the second.
  menu().MainMenuFunc("Back");
  EXPECT_THAT(openPanels(), UnorderedElementsAreArray({"MainMenuPanal"}));
  EXPECT_EQ(rt.secondaryAds().countCalls(show), 1);
  click("Quit");
  EXPECT_EQ(rt.secondaryAds().countCalls(show), 2);
  backKey();  // the device's back key only steps back: no interstitial
  EXPECT_EQ(rt.secondaryAds().countCalls(show), 2);
}

}  // namespace
}  // namespace hauler
