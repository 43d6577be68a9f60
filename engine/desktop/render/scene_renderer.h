#pragma once
// Draws the scene from the live camera of the highest depth, in passes:
// the sun's shadow map (the static world and everything that moves), then
// the lit world (the static batch in one draw, then each moving mesh or
// model with its wheels), the sky where nothing was drawn, and see-through
// materials last. Light: the first live directional light as the sun, sky
// and ground ambient, distance fog into the horizon's colour. The 3D view is
// drawn at a fraction of the window's size (three quarters at the best
// quality) and stretched onto it.

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/desktop/render/matrix.h"
#include "engine/desktop/render/mesh.h"
#include "engine/desktop/render/scene_target.h"
#include "engine/desktop/render/shader.h"
#include "engine/desktop/render/shadow_map.h"
#include "engine/desktop/render/static_batch.h"
#include "engine/desktop/render/textures.h"
#include "platform/math.h"

namespace hauler {

class Camera;
class MeshRenderer;
class DirectionalLight;
class VehicleDriveController;

// A mesh that moves, with the vehicle whose wheels it shows (if any).
struct MovingMesh {
  const MeshRenderer* mesh;
  const VehicleDriveController* vehicle = nullptr;
};

// What one frame draws, gathered by one walk over the active objects.
struct SceneDraw {
  std::vector<MovingMesh> meshes;
  std::vector<const MeshRenderer*> statics;  // opaque and marked static
  const Camera* camera = nullptr;
  const DirectionalLight* light = nullptr;
  float seconds = 0;  // game time since the last drawing, for turning wheels
};

// The renderer's knobs, which the player's graphics quality chooses: what
// they cost is pixels on a software renderer, and small things far off.
struct RenderQuality {
  float sceneScale = 0.75f;  // of the window's width and height, for the 3D view
  int shadowMapSize = 1024;  // texels across the sun's map; 0 for no shadows
  float detailReach = 130;   // metres: trees, lamps and cars further off are lost in the fog
  bool operator==(const RenderQuality&) const = default;

  // The player's graphics levels: 0 low, 1 medium, 2 high (the default
  // knobs above); others read as their nearest.
  [[nodiscard]] static RenderQuality level(int level);
};

class SceneRenderer {
 public:
  SceneRenderer();
  SceneRenderer(const SceneRenderer&) = delete;
  SceneRenderer& operator=(const SceneRenderer&) = delete;
  ~SceneRenderer();

  // Draws the frame; with no camera only the sky colour shows.
  void draw(const SceneDraw& scene, int width, int height);
  [[nodiscard]] int drawCalls() const { return drawCalls_; }
  [[nodiscard]] int staticTriangles() const { return batch_.triangles(); }
  // Takes effect from the next frame; the same quality again costs nothing.
  void setQuality(const RenderQuality& quality);
  [[nodiscard]] const RenderQuality& quality() const { return quality_; }
  // Milliseconds the last rebuild of the static world's meshes took (0
  // before the first), and its triangles.
  [[nodiscard]] double staticBuildMs() const { return staticBuildMs_; }

  static constexpr Color kSky{0.74f, 0.83f, 0.92f, 1};  // the horizon, and the fog

 private:
  struct WorldUniforms {
    int model = -1, normalMatrix = -1, viewProj = -1, shadowMatrix = -1, paint = -1, sunDirection = -1, sunColor = -1,
        skyAmbient = -1, groundAmbient = -1, fogColor = -1, fogDepth = -1, lamps = -1, kind = -1, alpha = -1,
        detail = -1, shadowMap = -1;
  };
  struct WheelState {
    float spinDegrees = 0;
  };

  struct WorldProgram {
    render::ShaderProgram program;
    WorldUniforms u;
  };
  const render::GpuMesh& modelMesh(const MeshRenderer& m);
  // Sets the frame's light, fog, camera and textures on a world program.
  struct FrameLight {
    Vec3 toSun, sunColor;
    float fogDepth[2];
  };
  void setFrameUniforms(const WorldProgram& p, const render::Mat4& viewProj, const render::Mat4& shadowLookup,
                        const FrameLight& light) const;
  // Draws the moving meshes: depth only for the shadow map, or coloured
  // with the world program of each one's surface group (the plain group's is
  // in use before and after).
  void drawMovingDepth(const SceneDraw& scene);
  void drawMovingLit(const SceneDraw& scene, bool seeThrough);
  void drawWheels(const MovingMesh& m, int modelUniform, int normalUniform, int paintUniform);
  void setModel(const render::Mat4& model, int modelUniform, int normalUniform);
  void turnWheels(const SceneDraw& scene);
  // The sun's map: the static casters when their square moved on, then
  // what moves. Returns the lookup matrix the world's shaders read it with.
  render::Mat4 drawShadows(const SceneDraw& scene, Vec3 focus, Vec3 sunTravel, bool staticsRebuilt);
  // The world's programs, detail texture and shadow map, made on the first
  // frame that draws anything but the sky: a view of the sky alone (the
  // menu's) shows without paying for them.
  void prepareWorld();

  RenderQuality quality_;
  double staticBuildMs_ = 0;
  render::GlslDialect dialect_;
  render::SceneTarget target_;
  WorldProgram world_[render::kSurfaceGroups];  // by SurfaceGroup
  render::ShaderProgram depth_, sky_;
  int depthModel_ = -1, depthViewProj_ = -1;
  int skyViewProj_ = -1, skyEye_ = -1;
  render::GpuMesh skyDome_;
  std::unique_ptr<render::ShadowMap> shadow_;
  std::unique_ptr<render::DetailTexture> detail_;
  render::StaticBatch batch_;
  std::vector<render::GpuMesh> shapes_;
  std::unordered_map<std::string, render::GpuMesh> models_;
  render::GpuMesh wheel_;
  std::unordered_map<const VehicleDriveController*, WheelState> wheels_;
  int drawCalls_ = 0;
};

}  // namespace hauler
