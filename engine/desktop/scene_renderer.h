#pragma once
// Draws the scene's mesh primitives with their material colours, lit by the
// first live directional light and faded into the sky colour with distance,
// from the live camera of the highest depth.
//
// Primitive sizes before the object's scale: the box is 1 x 1 x 1, the
// sphere 1 across, the cylinder 1 across and 1 high, the capsule 1 across
// and 2 high, the plane 1 x 1 facing up; all centred on the object.

#include <array>
#include <cstdint>
#include <vector>

#include "platform/math.h"

namespace hauler {

class World;
class Camera;
class MeshRenderer;
class DirectionalLight;

// What one frame draws, gathered by one walk over the active objects.
struct SceneDraw {
  std::vector<const MeshRenderer*> meshes;
  const Camera* camera = nullptr;
  const DirectionalLight* light = nullptr;
};

class SceneRenderer {
 public:
  SceneRenderer();
  SceneRenderer(const SceneRenderer&) = delete;
  SceneRenderer& operator=(const SceneRenderer&) = delete;
  ~SceneRenderer();

  // Clears to the sky and draws; with no camera only the sky shows.
  void draw(const SceneDraw& scene, int width, int height);
  [[nodiscard]] int drawCalls() const { return drawCalls_; }

  static constexpr Color kSky{0.55f, 0.72f, 0.9f, 1};

 private:
  struct Mesh {
    std::uint32_t vao = 0, vbo = 0, ibo = 0;
    int indexCount = 0;
  };
  void drawMesh(const MeshRenderer& m);

  std::uint32_t program_ = 0;
  int uModel_ = -1, uNormal_ = -1, uViewProj_ = -1, uColor_ = -1, uLightDir_ = -1, uLightColor_ = -1, uEye_ = -1,
      uFogColor_ = -1, uFogDensity_ = -1;
  std::array<Mesh, 5> meshes_{};
  int drawCalls_ = 0;
};

}  // namespace hauler
