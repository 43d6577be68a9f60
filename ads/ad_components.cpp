#include "ads/ad_components.h"

#include "services/ADManager.h"

namespace hauler {

void registerAdComponents(ComponentRegistry& registry) { registry.add<ADManager>("ADManager"); }

}  // namespace hauler
