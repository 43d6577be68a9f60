/*
 * Restores a time scale of 1 once, on the first frame.
 */
#include "menus/Loading2.h"

namespace hauler {

void Loading2::onFirstFrame() { clock().setTimeScale(1); }

}  // namespace hauler
