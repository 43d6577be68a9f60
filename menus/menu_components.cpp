#include "menus/menu_components.h"

namespace hauler {

void registerMenuComponents(ComponentRegistry& registry) { (void)registry; }

}  // namespace hauler
