#include "app/game_components.h"

#include "platform/engine_components.h"

namespace hauler {

void registerAllComponents(ComponentRegistry& registry) {
  registerEngineComponents(registry);
}

}  // namespace hauler
