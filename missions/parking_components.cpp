#include "missions/parking_components.h"

namespace hauler {

void registerParkingComponents(ComponentRegistry& registry) { (void)registry; }

}  // namespace hauler
