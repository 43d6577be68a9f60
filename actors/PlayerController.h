#pragma once
// First-person walking on foot: the body walks, runs, crouches and jumps,
// the pointer turns the body and tilts the eye camera. Every step is a fixed
// amount per frame, not scaled by the frame's length.

#include <cstdint>

#include "platform/physics.h"
#include "platform/rendering.h"
#include "platform/script_component.h"

namespace hauler {

class PlayerController : public ScriptComponent {
 public:
  static void describe(TypeBuilder<PlayerController>& t);

  void onCreated() override;
  void onFirstFrame() override;
  void onFrame() override;

  void Movment();
  void Run();
  void Crouch();
  void Jump();
  void Rotation();
  void CameraRotation();

  float jumpForce = 5;
  float RunSpeed = 0.2f;
  float crouchSpeed = 0.06f;
  float moveSpeedHorBase = 0.15f;
  float moveSpeedVerBase = 0.15f;
  float bodyRotationSensativity = 2;
  float mainCamRotationSensativity = 2;
  float camMinAng = -60;
  float camMaxAng = 60;
  Ref<Camera> mainCam;

  bool Crouching = false;
  bool Runing = false;
  bool Grounded = false;

  // The per-frame state, read-only from outside.
  [[nodiscard]] float yaw() const { return mouseX; }
  [[nodiscard]] float pitch() const { return mouseY; }
  [[nodiscard]] bool runAllowed() const { return canRun; }
  [[nodiscard]] float horizontalStep() const { return moveSpeedHorCur; }
  [[nodiscard]] float verticalStep() const { return moveSpeedVerCur; }

 private:
  void takeBody();
  // The body, its capsule and the eye camera are all present.
  [[nodiscard]] bool ready() const;
  void groundTest();

  Ref<PhysicsBody> rb;
  float moveSpeedHorCur = 0;
  float moveSpeedVerCur = 0;
  static constexpr float camStandHeight = 0.727f;
  static constexpr float camCrouchHeight = 0.276f;
  float mouseX = 0;
  float mouseY = 0;
  bool canRun = false;
};

}  // namespace hauler
