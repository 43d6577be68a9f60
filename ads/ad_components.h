#pragma once

#include "platform/component_type.h"

namespace hauler {

// Registers the component classes of advertising under their scene-file names.
void registerAdComponents(ComponentRegistry& registry);

}  // namespace hauler
