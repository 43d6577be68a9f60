#pragma once
// A component without behaviour, carried by some actors of the scenes.

#include "platform/script_component.h"

namespace hauler {

class Collide_Wit_Ai : public ScriptComponent {};

}  // namespace hauler
