/*
 * Adds the two hitch classes to the registry, each under its own class name.
 */
#include "actors/hitch_components.h"

#include "actors/TrailerAttach1.h"
#include "actors/Trailler_Attach.h"

namespace hauler {

void registerHitchComponents(ComponentRegistry& registry) {
  registry.add<Trailler_Attach>("Trailler_Attach");
  registry.add<TrailerAttach1>("TrailerAttach1");
}

}  // namespace hauler
