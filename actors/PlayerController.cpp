/*
 * Moves a walking body by setting its position directly and aims it with the pointer. Each frame
 * Crouch picks the step size and capsule shape, Movment spends that step, and the two rotation
 * methods aim the body, then the camera. A downward ray then sets Grounded, and only a grounded
 * body reaches Jump and Run. While airborne the body therefore still steps and turns, but Runing
 * and canRun keep their last values.
 */
#include "actors/PlayerController.h"

#include <algorithm>

namespace hauler {

namespace {

// The two capsule shapes of the crouch rule; the radius stays as authored.
constexpr Vec3 kStandCentre{0, 0, 0};
constexpr float kStandHeight = 2.0f;
// Both shapes keep the feet in place: standing, the bottom is 0 - 2.0 / 2 = -1.0; crouched, it is
// -0.345 - 1.3 / 2 = -0.995. Only the top drops, from 1.0 to 0.305.
constexpr Vec3 kCrouchCentre{0, -0.345f, 0};
constexpr float kCrouchHeight = 1.3f;
// Just past the bottom of the capsule, standing (1.0) and crouched (0.995).
constexpr float kGroundRay = 1.01f;

}  // namespace

void PlayerController::describe(TypeBuilder<PlayerController>& t) {
  t.field("jumpForce", &PlayerController::jumpForce)
      .field("RunSpeed", &PlayerController::RunSpeed)
      .field("crouchSpeed", &PlayerController::crouchSpeed)
      .field("moveSpeedHorBase", &PlayerController::moveSpeedHorBase)
      .field("moveSpeedVerBase", &PlayerController::moveSpeedVerBase)
      .field("bodyRotationSensativity", &PlayerController::bodyRotationSensativity)
      .field("mainCamRotationSensativity", &PlayerController::mainCamRotationSensativity)
      .field("camMinAng", &PlayerController::camMinAng)
      .field("camMaxAng", &PlayerController::camMaxAng)
      .field("mainCam", &PlayerController::mainCam);
}

void PlayerController::onCreated() { takeBody(); }

void PlayerController::onFirstFrame() {
  // Looked up again so that a body added after onCreated is still found.
  takeBody();
  // Reported once here; the frame handler then skips quietly.
  if (!rb) diagnostic("rb", "needs a PhysicsBody on its object");
  if (!object().get<CapsuleCollider>()) diagnostic("", "needs a CapsuleCollider on its object");
  require(mainCam, "mainCam");
}

void PlayerController::takeBody() {
  rb = object().get<PhysicsBody>();
  input().setPointerLocked(true);
  input().setPointerVisible(false);
}

bool PlayerController::ready() const { return rb && object().get<CapsuleCollider>() && mainCam; }

void PlayerController::onFrame() {
  if (!ready()) return;
  // Must come before Movment: the current steps start at 0 and are set afresh here every frame.
  Crouch();
  Movment();
  Rotation();
  CameraRotation();
  groundTest();
  if (Grounded) {
    Jump();
    Run();
  }
}

void PlayerController::Crouch() {
  CapsuleCollider* capsule = object().get<CapsuleCollider>();
  Camera* cam = mainCam.get();
  if (!capsule || !cam) return;
  Crouching = input().held("C");
  if (Crouching) {
    moveSpeedHorCur = crouchSpeed;
    moveSpeedVerCur = crouchSpeed;
    capsule->center = kCrouchCentre;
    capsule->height = kCrouchHeight;
    cam->object().setLocalPosition({0, camCrouchHeight, 0});
  } else {
    moveSpeedHorCur = moveSpeedHorBase;
    moveSpeedVerCur = moveSpeedVerBase;
    capsule->center = kStandCentre;
    capsule->height = kStandHeight;
    cam->object().setLocalPosition({0, camStandHeight, 0});
  }
}

void PlayerController::Movment() {
  SceneObject& body = object();
  const float h = input().axis("Horizontal");
  const float v = input().axis("Vertical");
  // The forward and side steps add up: with both axes at 1 and a base speed of 0.15, the body
  // moves about 0.21 in the frame.
  body.setPosition(body.position() + body.forward() * (v * moveSpeedVerCur));
  body.setPosition(body.position() + body.right() * (h * moveSpeedHorCur));
}

void PlayerController::Rotation() {
  mouseX += input().axis("Mouse X") * bodyRotationSensativity;
  // A full turn jumps to the opposite full turn, not back to 0.
  if (mouseX >= 360)
    mouseX = -360;
  else if (mouseX <= -360)
    mouseX = 360;
  object().setEuler({0, mouseX, 0});
}

void PlayerController::CameraRotation() {
  Camera* cam = mainCam.get();
  if (!cam) return;
  mouseY -= input().axis("Mouse Y") * mainCamRotationSensativity;
  // The stored angle itself is clamped, so pushing past the limit builds up nothing to undo: at
  // 59, an axis of -3 gives 65, which is kept as 60.
  mouseY = std::clamp(mouseY, camMinAng, camMaxAng);
  // The yaw comes from the body, which Rotation has already turned this frame.
  cam->object().setEuler({mouseY, object().euler().y, 0});
}

void PlayerController::groundTest() {
  SceneObject& body = object();
  const Vec3 down = -body.up();
  RayHit hit;
  Grounded = world().raycast(body.position(), down, kGroundRay, hit);
  log().drawRay(body.position(), down * kGroundRay, Grounded ? Color{0, 1, 1, 1} : Color{1, 0, 0, 1});
}

void PlayerController::Jump() {
  if (!rb || !input().pressed("Space")) return;
  rb->addImpulse(object().up() * jumpForce);
}

void PlayerController::Run() {
  const float v = input().axis("Vertical");
  // canRun starts false, so one grounded frame must pass through the lower part, not crouching,
  // before a run can begin. Crouching during a run still takes this frame's step but clears
  // canRun, which stops the run on the next grounded frame.
  if (v >= 1 && input().held("Left Shift") && canRun) {
    Runing = true;
    if (Crouching) canRun = false;
    SceneObject& body = object();
    // Comes on top of the Movment step: by default 0.15 + 0.2 = 0.35 straight ahead per frame.
    body.setPosition(body.position() + body.forward() * (v * RunSpeed));
    return;
  }
  Runing = false;
  if (Crouching) {
    canRun = false;
  } else {
    canRun = true;
    moveSpeedHorCur = moveSpeedHorBase;
    moveSpeedVerCur = moveSpeedVerBase;
  }
}

}  // namespace hauler
