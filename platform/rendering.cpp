/*
 * Binds text names to the fields of the components that the front-end draws, one describe() for
 * each type; the defaults stay in the class definitions.
 */
#include "platform/rendering.h"

namespace hauler {

void MeshRenderer::describe(TypeBuilder<MeshRenderer>& t) {
  // The name "static" differs from its member isStatic because the word is reserved in C++.
  t.field("shape", &MeshRenderer::shape)
      .field("material", &MeshRenderer::material)
      .field("model", &MeshRenderer::model)
      .field("static", &MeshRenderer::isStatic);
}

void TerrainTrack::describe(TypeBuilder<TerrainTrack>& t) {
  t.field("points", &TerrainTrack::points)
      .field("halfWidth", &TerrainTrack::halfWidth)
      .field("material", &TerrainTrack::material);
}

void Camera::describe(TypeBuilder<Camera>& t) {
  t.field("fieldOfView", &Camera::fieldOfView)
      .field("nearPlane", &Camera::nearPlane)
      .field("farPlane", &Camera::farPlane)
      .field("depth", &Camera::depth);
}

void DirectionalLight::describe(TypeBuilder<DirectionalLight>& t) {
  t.field("color", &DirectionalLight::color).field("intensity", &DirectionalLight::intensity);
}

}  // namespace hauler
