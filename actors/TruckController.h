#pragma once
// A parking truck's obstacle hits and its finish. Each hit gives feedback
// (sound, the obstacle turns red, an effect above it) and uses up one of the
// allowed hits; the last allowed one fails the level. Entering the finish
// area freezes the truck, shows the area's markers and the finish camera,
// and completes the level after a pause.

#include <cstdint>

#include "platform/audio.h"
#include "platform/script_component.h"

namespace hauler {

class TruckController : public ScriptComponent {
 public:
  static void describe(TypeBuilder<TruckController>& t);

  void onTriggerBegin(SceneObject& other) override;
  void onCollisionBegin(SceneObject& other) override;

  TimedSequence LetsFinish();

  Ref<SoundPlayer> hitSound;
  Ref<SceneObject> sp;
  std::int32_t hit = 3;
  Ref<SceneObject> FinCam;
  Ref<SceneObject> temp;

 private:
  void feedback(SceneObject& obstacle);
  void freezeTruck();
  void showFinish();
};

}  // namespace hauler
