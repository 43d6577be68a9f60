/*
 * Goes by build index, so the build's scene order decides what follows.
 */
#include "menus/LL.h"

namespace hauler {

void LL::onFirstFrame() { world().loadScene(1); }

}  // namespace hauler
