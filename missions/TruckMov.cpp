/*
 * Carries the truck towards each target whose flag is raised, one step per frame; the MovMove
 * methods raise the flags and arrival lowers them.
 */
#include "missions/TruckMov.h"

#include "missions/move_step.h"

namespace hauler {

void TruckMov::describe(TypeBuilder<TruckMov>& t) {
  t.field("Distance", &TruckMov::Distance)
      .field("MoveToW", &TruckMov::MoveToW)
      .field("MoveToW1", &TruckMov::MoveToW1)
      .field("MoveToW2", &TruckMov::MoveToW2)
      .field("MoveToW3", &TruckMov::MoveToW3)
      .field("speed", &TruckMov::speed)
      .method("MovMove", &TruckMov::MovMove)
      .method("MovMove1", &TruckMov::MovMove1)
      .method("MovMove2", &TruckMov::MovMove2)
      .method("MovMove3", &TruckMov::MovMove3);
}

// Pairs each flag with its target and field name, so onFrame and moving() share one table.
const std::array<TruckMov::Channel, 4> TruckMov::kChannels{
    {{&TruckMov::MoveTowords, &TruckMov::MoveToW, "MoveToW"},
     {&TruckMov::MoveTowords1, &TruckMov::MoveToW1, "MoveToW1"},
     {&TruckMov::MoveTowords2, &TruckMov::MoveToW2, "MoveToW2"},
     {&TruckMov::MoveTowords3, &TruckMov::MoveToW3, "MoveToW3"}}};

bool TruckMov::moving(int channel) const {
  // The range test comes first, so an index outside 0 to 3 yields false without touching the
  // table.
  return channel >= 0 && channel < 4 && this->*(kChannels[static_cast<std::size_t>(channel)].flag);
}

void TruckMov::onFirstFrame() {
  // The first mover to start keeps the slot.
  if (!_instance12) _instance12 = this;
}

void TruckMov::onFrame() {
  // Channels run in order, each from where the one before left the truck.
  for (const Channel& c : kChannels) {
    bool& flag = this->*(c.flag);
    if (!flag) continue;
    const SceneObject* target = require(this->*(c.target), c.field);
    // A channel without a target stops instead of reporting every frame.
    if (!target || stepTowards(object(), *target, speed * clock().deltaTime(), Distance)) flag = false;
  }
}

}  // namespace hauler
