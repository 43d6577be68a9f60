/*
 * Makes the parking run manager available to scenes by adding it to the registry.
 */
#include "missions/parking_components.h"

#include "missions/GameManagerParking.h"
#include "platform/component.h"

namespace hauler {

void registerParkingComponents(ComponentRegistry& registry) { registry.add<GameManagerParking>("GameManagerParking"); }

}  // namespace hauler
