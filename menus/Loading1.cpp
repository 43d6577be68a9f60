/*
 * Sets the time scale to 1 on the screen's first frame.
 */
#include "menus/Loading1.h"

namespace hauler {

void Loading1::onFirstFrame() { clock().setTimeScale(1); }

}  // namespace hauler
