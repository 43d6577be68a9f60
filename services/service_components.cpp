#include "services/service_components.h"

namespace hauler {

void registerServiceComponents(ComponentRegistry& registry) { (void)registry; }

}  // namespace hauler
