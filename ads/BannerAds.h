#pragma once
// Marks a screen with banners as an ad screen. It shows and hides
// nothing itself: the screen's own scripts put its ads up.

#include "platform/script_component.h"

namespace hauler {

class BannerAds : public ScriptComponent {};

}  // namespace hauler
