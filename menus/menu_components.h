#pragma once

#include "platform/component_type.h"

namespace hauler {

// Registers the component classes of the menus and loading screens under their scene-file names.
void registerMenuComponents(ComponentRegistry& registry);

}  // namespace hauler
