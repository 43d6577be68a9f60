/*
 * Ties each component class to the string it is created by, one add call per class, on the
 * registry the caller passes in. Nothing is kept here, so the names are known only to a registry
 * that has been through this call.
 */
#include "platform/engine_components.h"

#include "platform/animation.h"
#include "platform/audio.h"
#include "platform/path_mover.h"
#include "platform/physics.h"
#include "platform/rendering.h"
#include "platform/timed_removal.h"
#include "platform/ui.h"
#include "platform/upright_recovery.h"
#include "platform/vehicle.h"

namespace hauler {

// Each string is a literal of its own, not derived from the class: renaming a class leaves its
// string as it was, and changing a string cuts off scenes that use it.
void registerEngineComponents(ComponentRegistry& r) {
  r.add<SoundPlayer>("SoundPlayer");
  r.add<PhysicsBody>("PhysicsBody");
  r.add<PhysicsJoint>("PhysicsJoint");
  r.add<BoxCollider>("BoxCollider");
  r.add<SphereCollider>("SphereCollider");
  r.add<CapsuleCollider>("CapsuleCollider");
  r.add<HeightfieldCollider>("HeightfieldCollider");
  r.add<AnimParams>("AnimParams");
  r.add<AnimationPlayer>("AnimationPlayer");
  r.add<TextLabel>("TextLabel");
  r.add<ValueSlider>("ValueSlider");
  r.add<ImageWidget>("ImageWidget");
  r.add<ButtonWidget>("ButtonWidget");
  r.add<MeshRenderer>("MeshRenderer");
  r.add<TerrainTrack>("TerrainTrack");
  r.add<Camera>("Camera");
  r.add<DirectionalLight>("DirectionalLight");
  r.add<ChaseCameraConfig>("ChaseCameraConfig");
  r.add<CameraViewSwitch>("CameraViewSwitch");
  r.add<VehicleDriveController>("VehicleDriveController");
  r.add<PedalButton>("PedalButton");
  r.add<PathMover>("PathMover");
  r.add<TimedRemoval>("TimedRemoval");
  r.add<UprightRecovery>("UprightRecovery");
}

}  // namespace hauler
