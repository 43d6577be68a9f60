/*
 * Schedules its object's destruction when it first runs, passing `seconds` as the delay.
 */
#include "platform/timed_removal.h"

#include "platform/world.h"

namespace hauler {

void TimedRemoval::describe(TypeBuilder<TimedRemoval>& t) { t.field("seconds", &TimedRemoval::seconds); }

void TimedRemoval::onFirstFrame() { world().destroy(object(), seconds); }

}  // namespace hauler
