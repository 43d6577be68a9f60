#pragma once
// The main menu: panels, truck shop, level start, and the state that carries
// the player's choices from the menu into a level and back.

#include <cstdint>

#include "platform/script_component.h"

namespace hauler {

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
};

}  // namespace hauler
