#pragma once

#include "platform/component_type.h"

namespace hauler {

// Registers the component classes of the world's actors under their scene-file names.
void registerActorComponents(ComponentRegistry& registry);

}  // namespace hauler
