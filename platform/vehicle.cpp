#include "platform/vehicle.h"

namespace hauler {

void ChaseCameraConfig::describe(TypeBuilder<ChaseCameraConfig>& t) {
  t.field("distance", &ChaseCameraConfig::distance)
      .field("height", &ChaseCameraConfig::height)
      .method("apply", &ChaseCameraConfig::apply);
}

void VehicleDriveController::describe(TypeBuilder<VehicleDriveController>& t) {
  (void)t;  // tuning fields are described with the vehicle model
}

void PedalButton::describe(TypeBuilder<PedalButton>& t) {
  t.field("pedal", &PedalButton::pedal)
      .field("pressing", &PedalButton::pressing)
      .method("press", &PedalButton::press)
      .method("release", &PedalButton::release);
}

}  // namespace hauler
