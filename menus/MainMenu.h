#pragma once
// The main menu: its panels and their buttons, the back key, the music
// toggle, the truck shop and the level start, and the state that carries the
// player's choices from the menu into a level and back.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio.h"
#include "platform/script_component.h"
#include "platform/ui.h"

namespace hauler {

struct TruckClass;

class MainMenu : public ScriptComponent {
 public:
  enum class mode { checkpoint = 0, challenging = 1, free = 2 };

  // Carried across scene loads: what the player chose in the menu.
  static inline std::int32_t levelNo = 0;
  static inline std::int32_t soundNo = 0;
  static inline std::int32_t controlNo = 0;
  static inline std::int32_t carNumber = 0;
  static inline mode myMode = mode::checkpoint;
  static inline bool isNext = false;
  static inline std::int32_t Carnum = 0;

  static void describe(TypeBuilder<MainMenu>& t);

  void onFirstFrame() override;
  void onFrame() override;

  // The menu's buttons, each passing its own name.
  void MainMenuFunc(const std::string& btn_name);

  // The truck shop.
  void TruckSelect1();
  void TruckSelect2();
  void TruckSelect3();
  void CarSelFun(const std::string& btn_Nam);
  void Selection1(const std::string& btn_SelName);

  // The level buttons, each passing its level number; the level scene loads
  // seven seconds later.
  void LevelCity(std::int32_t Level);
  void LevelOffroad(std::int32_t Level);
  void LevelParking(std::int32_t Level);
  void LateInvoke();
  void LateInvoke1();
  void LateInvoke2();

  Ref<SceneObject> LoadingPanal;
  Ref<SceneObject> MainMenuPanal;
  Ref<SceneObject> ModeSelection;
  Ref<SceneObject> QuitPanal;
  Ref<SceneObject> TruckSelection;
  Ref<SceneObject> SCityLevelSelection, SOffroadLevelSelection, SParkLevelSelection;
  Ref<SceneObject> BCityLevelSelection, BOffroadLevelSelection, BParkLevelSelection;
  Ref<SceneObject> BOCityLevelSelection, BOOffroadLevelSelection;
  Ref<SceneObject> SmallTruckMode, BigTruckMode, OilTankerMode;
  // Truck display objects, each named after its truck number.
  std::vector<Ref<SceneObject>> TruckSel, TruckSel1, TruckSel2;
  Ref<SoundPlayer> Sadss;
  Sprite MSon, Msoff;
  bool sound1 = true;
  Ref<ImageWidget> Sound_btn;
  Ref<TextLabel> myDollars;
  std::int32_t TruckIndex = 0, TruckIndex1 = 0, TruckIndex2 = 0;
  Ref<ButtonWidget> Sel, Bu, Left, Right;
  // The class being browsed: small truck, big truck, oil tanker.
  bool S = false, T = false, O = false;
  // Prices by browse position: `Price` for the small trucks, `Price1` for
  // the big trucks and the oil tankers alike.
  std::vector<std::int32_t> Price, Price1, Price2;
  Ref<TextLabel> Cash;
  Ref<TextLabel> P1;
  Ref<SceneObject> PP;

 private:
  // ---- Panels ----
  void openRequestedLevelSelections();
  void initialiseStore();
  void BackPressOperation();
  void LevelSelectioBack();
  void LevelSelectioBack1();
  void LevelSelectioBack2();
  void Quit();
  void backFromTruckSelection();
  void backFromTruckMode(const Ref<SceneObject>& modePanel, std::string_view field,
                         const std::vector<Ref<SceneObject>>& trucks);
  void clearClassFlags() { S = T = O = false; }
  [[nodiscard]] bool isOpen(const Ref<SceneObject>& panel, std::string_view field) const;
  void setOpen(const Ref<SceneObject>& panel, std::string_view field, bool open) const;
  void swapPanels(const Ref<SceneObject>& from, std::string_view fromField, const Ref<SceneObject>& to,
                  std::string_view toField) const;
  void hideAll(const std::vector<Ref<SceneObject>>& objects) const;

  // ---- Buttons ----
  void play();
  void toggleSound();
  // The music toggle as the player last left it (a game option).
  void applyKeptMusicToggle();
  void openPage(std::string_view settingKey);
  void openClass(const TruckClass& truckClass);
  void quitPressed();
  void backPressed();
  void showSecondaryInterstitial();

  // ---- Truck shop ----
  void openBrowser(const TruckClass& truckClass);
  [[nodiscard]] SceneObject* truckAt(const TruckClass& truckClass) const;
  [[nodiscard]] std::string ownershipKey(const TruckClass& truckClass, const SceneObject& truck) const;
  [[nodiscard]] bool owned(const TruckClass& truckClass, const SceneObject& truck) const;
  [[nodiscard]] const std::int32_t* priceAt(const TruckClass& truckClass) const;
  void ownedView(bool withPricePanel);
  void forSaleView(const TruckClass& truckClass, bool withPricePanel);
  void showView(const TruckClass& truckClass, const SceneObject& truck, bool withPricePanel);
  void browse(const TruckClass& truckClass, bool toLeft);
  void choose(const TruckClass& truckClass);
  void buy(const TruckClass& truckClass);
  TimedSequence WaitToInteract();
  void setBrowseInteractable(bool interactable);

  // ---- Level start and ads ----
  void startLevel(std::int32_t level, std::string_view lateMethod);
  void loadLevelScene(std::string_view lateMethod, std::string_view scene);
  TimedSequence StartingAds();
};

}  // namespace hauler
