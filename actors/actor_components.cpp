#include "actors/actor_components.h"

namespace hauler {

void registerActorComponents(ComponentRegistry& registry) { (void)registry; }

}  // namespace hauler
