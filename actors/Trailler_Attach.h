#pragma once
// The trailer and tanker hitch of the city trucks.

#include "actors/TrailerHitch.h"

namespace hauler {

class Trailler_Attach : public TrailerHitch {
 public:
  static void describe(TypeBuilder<Trailler_Attach>& t) { describeFields(t); }

 protected:
  [[nodiscard]] LevelRunManager* runManager() const override;
  [[nodiscard]] TruckMission* liveMission() const override;
  [[nodiscard]] std::int32_t cargoElement(std::int32_t level) const override;
};

}  // namespace hauler
