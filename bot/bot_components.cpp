#include "bot/bot_components.h"

#include "bot/AutopilotRoute.h"

namespace hauler {

void registerBotComponents(ComponentRegistry& registry) { registry.add<AutopilotRoute>("AutopilotRoute"); }

}  // namespace hauler
