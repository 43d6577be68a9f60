/*
 * Ties the world's audio pause to this component's enabled state, without counting switches.
 */
#include "services/SoundController.h"

#include "platform/audio.h"

namespace hauler {

void SoundController::onEnabled() { world().audio().setPaused(true); }

void SoundController::onDisabled() { world().audio().setPaused(false); }

}  // namespace hauler
