#pragma once
// What the screen ad hooks share: showing and hiding a fixed set of the ad
// manager's banners, and the interstitial turn kept in the stored "CO" (0:
// the primary network shows the next one, 1: the secondary network; any
// other value: no interstitial). Every call reaches the manager afresh; with
// no manager the ad step is skipped.

#include <span>

#include "platform/script_component.h"
#include "services/ADManager.h"

namespace hauler {

class ScreenAdHook : public ScriptComponent {
 public:
  using BannerOperation = void (ADManager::*)();

 protected:
  // Runs the operations in order on the live manager.
  void run(std::span<const BannerOperation> operations);
  // Shows one interstitial from the network whose turn it is and passes the
  // turn on. The value is written, not saved: the next save keeps it.
  void alternateInterstitial();
};

}  // namespace hauler
