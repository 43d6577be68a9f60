#pragma once
// Marks a loading screen that waits for nothing: it neither runs the clock
// nor changes the scene.

#include "platform/script_component.h"

namespace hauler {

class LoadScript : public ScriptComponent {};

}  // namespace hauler
