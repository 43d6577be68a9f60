/*
 * Adds the three service components to the registry, each under a string equal to its class name.
 */
#include "services/service_components.h"

#include "services/CollVoices.h"
#include "services/SoundController.h"
#include "services/audioManager.h"

namespace hauler {

void registerServiceComponents(ComponentRegistry& registry) {
  registry.add<audioManager>("audioManager");
  registry.add<CollVoices>("CollVoices");
  registry.add<SoundController>("SoundController");
}

}  // namespace hauler
