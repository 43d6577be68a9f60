#pragma once
// Hitching a loose trailer ("Pick1") or oil tanker ("Pick") to the truck:
// while their volumes overlap, the hitch measures every physics step how
// well the truck lines up with the loose object and, within 4 degrees,
// swaps it for the truck's own trailer or tanker. Trailler_Attach (city)
// and TrailerAttach1 (offroad) differ only in the run manager and mission
// component they talk to and in their cargo table.

#include <cstdint>

#include "platform/script_component.h"

namespace hauler {

class LevelRunManager;
class TruckMission;

class TrailerHitch : public ScriptComponent {
 public:
  Ref<SceneObject> Trailer;    // the truck's own trailer, inactive until hitched
  Ref<SceneObject> OilTanker;  // the truck's own oil tanker, inactive until hitched

  void onTriggerStay(SceneObject& other) override;

  // Degrees between two forward directions, 0 to 180.
  [[nodiscard]] static float alignmentAngle(Vec3 a, Vec3 b);
  // Whether an alignment angle is close enough to hitch: 4 degrees or less.
  [[nodiscard]] static bool withinHitchAngle(float degrees);

 protected:
  template <class T>
  static void describeFields(TypeBuilder<T>& t) {
    t.field("Trailer", &T::Trailer).field("OilTanker", &T::OilTanker);
  }
  [[nodiscard]] virtual LevelRunManager* runManager() const = 0;
  [[nodiscard]] virtual TruckMission* liveMission() const = 0;
  // The element of MainItem a hitched trailer shows on a level, or -1.
  [[nodiscard]] virtual std::int32_t cargoElement(std::int32_t level) const = 0;

 private:
  [[nodiscard]] bool aligned(const SceneObject& other) const;
  void hitch(SceneObject& loose, const Ref<SceneObject>& own, std::string_view field);
  void showCargo();
  void markDone();
};

}  // namespace hauler
