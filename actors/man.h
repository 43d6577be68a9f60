#pragma once
// A passenger who gets into his vehicle at a boarding point: he rides at a
// fixed height as a child of the vehicle, and the vehicle drives off 4
// seconds later.

#include "platform/script_component.h"

namespace hauler {

class man : public ScriptComponent {
 public:
  static void describe(TypeBuilder<man>& t);

  void onFirstFrame() override;
  void onTriggerBegin(SceneObject& other) override;

  Ref<SceneObject> Car;

 private:
  TimedSequence Board();
  void setPose(std::int32_t value);
  void seatIn(SceneObject& car);
  void releaseCar();

  // The world height he rides at once boarded.
  float temp = 20.25f;
};

}  // namespace hauler
