#pragma once
// The trailer and tanker hitch of the offroad trucks.

#include "actors/TrailerHitch.h"

namespace hauler {

class TrailerAttach1 : public TrailerHitch {
 public:
  static void describe(TypeBuilder<TrailerAttach1>& t) { describeFields(t); }

 protected:
  [[nodiscard]] LevelRunManager* runManager() const override;
  [[nodiscard]] TruckMission* liveMission() const override;
  [[nodiscard]] std::int32_t cargoElement(std::int32_t level) const override;
};

}  // namespace hauler
