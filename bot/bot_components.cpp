/*
 * Registers the hit counter component by name in the caller's registry.
 */
#include "bot/bot_components.h"

#include "bot/HitCounter.h"

namespace hauler {

void registerBotComponents(ComponentRegistry& registry) { registry.add<HitCounter>("HitCounter"); }

}  // namespace hauler
