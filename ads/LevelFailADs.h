#pragma once
// Marks the level-failed screen as an ad screen. It shows and hides
// nothing itself: the screen's own scripts put its ads up.

#include "platform/script_component.h"

namespace hauler {

class LevelFailADs : public ScriptComponent {};

}  // namespace hauler
