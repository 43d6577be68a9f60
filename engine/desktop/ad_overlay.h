#pragma once
// Ads on screen as the simulated networks hold them: banners as labelled
// boxes of their sizes at their positions, a full-screen ad as a cover with
// a close button. Closing or clicking reports back to the network, which
// sends the game its events in a later frame.

#include <functional>
#include <vector>

#include "engine/desktop/frame_scene.h"
#include "engine/simulated_ad_networks.h"

struct ImDrawList;

namespace hauler {

class AdOverlay {
 public:
  AdOverlay(SimulatedPrimaryNetwork& primary, SimulatedSecondaryNetwork& secondary)
      : primary_(primary), secondary_(secondary) {}

  // True while a full-screen ad covers the game: it takes every pointer
  // event and the back key.
  [[nodiscard]] bool covering() const;
  // True when the pointer event was the ads' (the game does not see it).
  bool pointerDown(const ScreenLayout& screen, float x, float y);
  // The back key closes a full-screen ad, as on a phone.
  bool back();
  // Told of every action the player takes on an ad (a run recorder listens).
  void setActionObserver(std::function<void(AdAction)> observer) { observer_ = std::move(observer); }

  void draw(ImDrawList& list, const ScreenLayout& screen) const;

  // Where the banners showing now sit on this screen.
  [[nodiscard]] std::vector<PixelRect> visibleBanners(const ScreenLayout& screen) const;

  // Where a banner of this size sits on the reference screen.
  [[nodiscard]] static ScreenRect bannerRect(AdPosition position, AdDimensions size);
  [[nodiscard]] static ScreenRect closeRect();

  static constexpr Color kPrimaryBanner{0.98f, 0.82f, 0.18f, 1};
  static constexpr Color kSecondaryBanner{0.3f, 0.85f, 0.55f, 1};
  static constexpr Color kFullScreen{0.08f, 0.08f, 0.12f, 1};

 private:
  SimulatedPrimaryNetwork& primary_;
  SimulatedSecondaryNetwork& secondary_;
  std::function<void(AdAction)> observer_;

  void act(AdAction action);
};

}  // namespace hauler
