#include "ads/ad_components.h"

namespace hauler {

void registerAdComponents(ComponentRegistry& registry) { (void)registry; }

}  // namespace hauler
