#pragma once
// Marks the main menu as an ad screen. It shows and hides
// nothing itself: the screen's own scripts put its ads up.

#include "platform/script_component.h"

namespace hauler {

class MainmenuAds : public ScriptComponent {};

}  // namespace hauler
