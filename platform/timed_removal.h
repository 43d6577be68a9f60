#pragma once
// Removes its object a set time after the object first goes live: short
// effects (a spark where a truck strikes something) that clean up after
// themselves. An inactive template carrying it stays; each live copy goes.

#include "platform/component.h"

namespace hauler {

class TimedRemoval : public Component {
 public:
  static void describe(TypeBuilder<TimedRemoval>& t);

  void onFirstFrame() override;

  float seconds = 1;  // scaled seconds from going live to removal
};

}  // namespace hauler
