#include "missions/mission_components.h"

namespace hauler {

void registerMissionComponents(ComponentRegistry& registry) { (void)registry; }

}  // namespace hauler
