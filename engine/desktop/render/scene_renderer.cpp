/*
 * Draws each frame of the scene with OpenGL. The order is fixed: static batches are refreshed,
 * wheels turned, the sun's depth map filled, then the opaque world, the sky and the see-through
 * meshes go into a scaled target that is at last put on the window. The costlier world shaders and
 * shadow map are made only when there is something to light. Moving meshes come from a cache of
 * built models, static ones from batches in world coordinates. The lit passes share one
 * convention: the plain program is in use when they begin and again when they end.
 */
#include "engine/desktop/render/scene_renderer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

#include "engine/desktop/render/gl.h"
#include "engine/desktop/render/models.h"
#include "engine/desktop/render/shaders.h"
#include "engine/desktop/render/shapes.h"
#include "platform/physics.h"
#include "platform/rendering.h"
#include "platform/scene_object.h"
#include "platform/vehicle.h"

namespace hauler {

using namespace render;

namespace {

constexpr float kShadowHalfExtent = 45;  // metres around what the camera looks at
// While the snapped centre stays put, the depth of the static casters can be kept from frame to
// frame.
constexpr float kShadowStep = 8;         // metres the map's square moves by
constexpr float kFogDensity = 0.0042f;
constexpr Color kZenith{0.3f, 0.5f, 0.84f, 1};
constexpr Vec3 kSkyAmbient{0.42f, 0.48f, 0.58f}, kGroundAmbient{0.3f, 0.27f, 0.22f};
constexpr Vec3 kSunTint{1.0f, 0.94f, 0.84f};
constexpr int kDetailUnit = 0, kShadowUnit = 1;

// A failed build is only reported: the caller gets no result and drawing goes on.
void buildOrSay(ShaderProgram& p, GlslDialect d, const char* vs, const char* fs, const char* what) {
  std::string error;
  if (!p.build(d, vs, fs, error)) std::fprintf(stderr, "hauler: %s shader: %s\n", what, error.c_str());
}

Mat4 objectPlacement(const SceneObject& o) { return placement(o.rotation(), o.lossyScale(), o.position()); }

// Name and box both shape the mesh, so both are in the key. Sizes are rounded to three decimals:
// widths 2.0001 and 2.0004 both give 2.000 and share one mesh.
std::string modelKey(const MeshRenderer& m, const ModelFit& fit) {
  char key[160];
  std::snprintf(key, sizeof key, "%s|%d|%.3f,%.3f,%.3f|%.3f,%.3f,%.3f", m.model.c_str(), fit.present ? 1 : 0,
                fit.size.x, fit.size.y, fit.size.z, fit.center.x, fit.center.y, fit.center.z);
  return key;
}

// The object's box collider, or its parent's for a part without one.
ModelFit fitOf(const SceneObject& o) {
  // Looks at the object, then at its parent, then stops; a grandparent's box is not considered.
  for (const SceneObject* at = &o; at; at = at == &o ? o.parent() : nullptr)
    if (const auto* box = at->get<BoxCollider>()) return {true, box->size, box->center, box->isTrigger};
  return {};
}

// Decides the brake lamps in drawMovingLit. A brake input of 0.05 or less does not light them, the
// handbrake does.
bool braking(const VehicleDriveController& v) {
  const VehicleControls c = v.controls();
  return c.brake > 0.05f || c.handBrake;
}

// A dome of latitude rings, coloured from the horizon to the zenith. Below
// the horizon the view is cleared to the horizon's colour: a skirt there
// would cost a depth test for every pixel of the ground it lies behind.
MeshData skyDomeMesh() {
  MeshData m;
  constexpr int kRings = 6, kSegments = 16;
  // Radians, set closer together near the horizon, where the colour changes fastest. The last is a
  // quarter turn, so that ring shrinks to a point overhead.
  const float elevations[kRings + 1] = {0.0f, 0.06f, 0.15f, 0.3f, 0.5f, 0.75f, 1.5707963f};
  for (int r = 0; r <= kRings; ++r) {
    const float e = elevations[r];
    // The square root makes the blend quick at the bottom: at elevation 0.06 it is already about
    // 0.24. At 0 it is 0, so the lowest ring has exactly the clear colour and no seam shows.
    const float t = std::sqrt(std::clamp(std::sin(e), 0.0f, 1.0f));
    const Color c{SceneRenderer::kSky.r + (kZenith.r - SceneRenderer::kSky.r) * t,
                  SceneRenderer::kSky.g + (kZenith.g - SceneRenderer::kSky.g) * t,
                  SceneRenderer::kSky.b + (kZenith.b - SceneRenderer::kSky.b) * t, 1};
    // The first column is repeated at the full turn, 17 vertices to a ring, so the indices below
    // need no wrap-around.
    for (int s = 0; s <= kSegments; ++s) {
      const float a = 6.2831853f * static_cast<float>(s) / kSegments;
      const Vec3 p{std::cos(e) * std::cos(a), std::sin(e), std::cos(e) * std::sin(a)};
      m.vertices.push_back({{p.x, p.y, p.z}, {-p.x, -p.y, -p.z}, Rgba::of(c), {0, 0, 0, 0}});
    }
  }
  // Seen from inside; culling is off for the sky.
  for (std::uint32_t r = 0; r < kRings; ++r)
    for (std::uint32_t s = 0; s < kSegments; ++s) {
      // b lies straight above a on the next ring. The first quad has a = 0 and b = 17, giving
      // triangles 0, 1, 17 and 1, 18, 17.
      const std::uint32_t a = r * (kSegments + 1) + s, b = a + kSegments + 1;
      m.indices.insert(m.indices.end(), {a, a + 1, b, a + 1, b + 1, b});
    }
  return m;
}

}  // namespace

RenderQuality RenderQuality::level(int level) {
  // Low draws the 3D view at half the window's width and height, without
  // shadows; medium between the two.
  static constexpr RenderQuality kLevels[] = {{0.5f, 0, 80}, {0.625f, 512, 105}, {}};
  // Out-of-range levels are clamped: -1 gives low, 5 gives the last entry, which is the struct's
  // own defaults.
  return kLevels[std::clamp(level, 0, 2)];
}

// Needs a current GL context. dialect_ and quality_ must be declared before target_, since members
// are initialised in the order of their declaration.
SceneRenderer::SceneRenderer() : dialect_(contextDialect()), target_(quality_.sceneScale, dialect_) {
  buildOrSay(sky_, dialect_, shaders::kSkyVertex, shaders::kSkyFragment, "sky");
  skyViewProj_ = sky_.uniform("uViewProj");
  skyEye_ = sky_.uniform("uEye");
  skyDome_.upload(skyDomeMesh());
  // The order must follow the values of MeshShape, because modelMesh uses the value as an index
  // into shapes_.
  for (MeshShape s : {MeshShape::Box, MeshShape::Cylinder, MeshShape::Sphere, MeshShape::Capsule, MeshShape::Plane}) {
    shapes_.emplace_back();
    shapes_.back().upload(shapeMesh(s));
  }
  wheel_.upload(wheelMesh());
}

// Does its work once. detail_ is made last and marks the work as done, so a shader that failed to
// build is not tried again on the next frame.
void SceneRenderer::prepareWorld() {
  if (detail_) return;
  // One shader source is built three times. The order must match the values of SurfaceGroup, which
  // index world_.
  const char* defines[kSurfaceGroups] = {"#define GROUND\n", "#define FACADE\n", ""};
  for (int g = 0; g < kSurfaceGroups; ++g) {
    WorldProgram& w = world_[g];
    std::string error;
    if (!w.program.build(dialect_, shaders::kWorldVertex, shaders::kWorldFragment, error, defines[g]))
      std::fprintf(stderr, "hauler: world shader: %s\n", error.c_str());
    const ShaderProgram& p = w.program;
    // Filled by position: a uniform added or moved here must be added or moved in WorldUniforms
    // too.
    w.u = {p.uniform("uModel"),         p.uniform("uNormalMatrix"), p.uniform("uViewProj"), p.uniform("uShadowMatrix"),
           p.uniform("uPaint"),         p.uniform("uSunDirection"), p.uniform("uSunColor"), p.uniform("uSkyAmbient"),
           p.uniform("uGroundAmbient"), p.uniform("uFogColor"),     p.uniform("uFogDepth"), p.uniform("uLamps"),
           p.uniform("uKind"),          p.uniform("uAlpha"),        p.uniform("uDetail"),   p.uniform("uShadowMap")};
  }
  buildOrSay(depth_, dialect_, shaders::kDepthVertex, shaders::kDepthFragment, "shadow");
  depthModel_ = depth_.uniform("uModel");
  depthViewProj_ = depth_.uniform("uViewProj");
  // Without shadows a one-texel map stays bound: the shader's sampler
  // always has a depth texture (WebGL insists), though it reads none.
  shadow_ = std::make_unique<ShadowMap>(std::max(1, quality_.shadowMapSize));
  detail_ = std::make_unique<DetailTexture>();
}

SceneRenderer::~SceneRenderer() = default;

void SceneRenderer::setQuality(const RenderQuality& q) {
  if (q == quality_) return;
  // Before prepareWorld there is no map to replace; it will make one from the size stored below.
  if (shadow_ && q.shadowMapSize != quality_.shadowMapSize)
    shadow_ = std::make_unique<ShadowMap>(std::max(1, q.shadowMapSize));
  target_.setScale(q.sceneScale);
  quality_ = q;
}

// Uniforms belong to a program, so each world program needs the full set every frame. Those that
// drawMovingLit changes for each mesh start out neutral: opaque, white, lamps off, no placement.
// The program is left in use.
void SceneRenderer::setFrameUniforms(const WorldProgram& w, const Mat4& viewProj, const Mat4& lookup,
                                     const FrameLight& light) const {
  w.program.use();
  const WorldUniforms& u = w.u;
  glUniformMatrix4fv(u.viewProj, 1, GL_FALSE, viewProj.m);
  glUniformMatrix4fv(u.shadowMatrix, 1, GL_FALSE, lookup.m);
  glUniform3f(u.sunDirection, light.toSun.x, light.toSun.y, light.toSun.z);
  glUniform3f(u.sunColor, light.sunColor.x, light.sunColor.y, light.sunColor.z);
  glUniform3f(u.skyAmbient, kSkyAmbient.x, kSkyAmbient.y, kSkyAmbient.z);
  glUniform3f(u.groundAmbient, kGroundAmbient.x, kGroundAmbient.y, kGroundAmbient.z);
  glUniform3f(u.fogColor, kSky.r, kSky.g, kSky.b);
  glUniform2f(u.fogDepth, light.fogDepth[0], light.fogDepth[1]);
  glUniform1f(u.alpha, 1);
  glUniform1i(u.detail, kDetailUnit);
  glUniform1i(u.shadowMap, kShadowUnit);
  glUniform4f(u.paint, 1, 1, 1, 1);
  glUniform2f(u.lamps, 0, 0);
  glUniform1f(u.kind, 0);
  const Mat4 identity = Mat4::identity();
  glUniformMatrix4fv(u.model, 1, GL_FALSE, identity.m);
  float normal[9];
  normalMatrix(identity, normal);
  glUniformMatrix3fv(u.normalMatrix, 1, GL_FALSE, normal);
}

// The first use of a key builds and uploads the mesh, later ones find it. A box resized while
// running makes a new key and so a new mesh.
const GpuMesh& SceneRenderer::modelMesh(const MeshRenderer& m) {
  // An empty or unknown model name falls back to the plain shape, with its value held within the
  // five uploaded ones.
  if (m.model.empty() || !knownModel(m.model))
    return shapes_[static_cast<std::size_t>(std::clamp(static_cast<int>(m.shape), 0, 4))];
  const ModelFit fit = fitOf(m.object());
  const std::string key = modelKey(m, fit);
  auto it = models_.find(key);
  if (it == models_.end()) {
    it = models_.emplace(key, GpuMesh{}).first;
    it->second.upload(buildModel(m.model, fit));
  }
  return it->second;
}

// Acts on the program in use. The depth pass gives -1 for the normal matrix, which it does not
// need.
void SceneRenderer::setModel(const Mat4& model, int modelUniform, int normalUniform) {
  glUniformMatrix4fv(modelUniform, 1, GL_FALSE, model.m);
  if (normalUniform >= 0) {
    float normal[9];
    normalMatrix(model, normal);
    glUniformMatrix3fv(normalUniform, 1, GL_FALSE, normal);
  }
}

// Runs once a frame, before any wheel is drawn: drawWheels is called in both the depth and the lit
// pass, and the shadow must show the same angle as the wheel.
void SceneRenderer::turnWheels(const SceneDraw& scene) {
  // Clearing costs only the current angles, as the loop makes entries again for the vehicles still
  // present.
  if (wheels_.size() > 64) wheels_.clear();  // vehicles of scenes gone
  for (const MovingMesh& m : scene.meshes)
    if (m.vehicle) {
      WheelState& w = wheels_[m.vehicle];
      const float radius = std::max(0.1f, m.vehicle->wheelRadius);
      // Speed over radius is radians per second. At 10 m/s with radius 0.5 and a step of 0.016 s
      // the wheel turns 0.32 radians, about 18.3 degrees. The remainder keeps the angle small, so
      // that the float keeps its precision; it is negative after reversing.
      w.spinDegrees = std::fmod(w.spinDegrees + m.vehicle->forwardSpeed / radius * scene.seconds / kDegToRad, 360.0f);
    }
}

// Four wheels where the vehicle's suspension holds them at rest, the front
// pair steered as the controls say, all turned by the distance driven; a
// truck model without a vehicle stands on its class's wheels.
void SceneRenderer::drawWheels(const MovingMesh& m, int modelUniform, int normalUniform, int paintUniform) {
  WheelLayout w = restingWheels(m.mesh->model);
  float spin = 0, steer = 0;
  if (const VehicleDriveController* v = m.vehicle) {
    // A vehicle's own tuning replaces the whole resting layout. The hub hangs below its connection
    // by the rest length: 0.9 less 0.4 puts it at 0.5.
    w = {true, v->wheelRadius, v->wheelBase, v->trackWidth, v->axleZ, v->connectionHeight - v->suspensionRest};
    spin = wheels_[v].spinDegrees;
    steer = v->controls().steer * v->maxSteerDegrees;
  }
  if (!w.present) return;
  const Mat4 body = objectPlacement(m.mesh->object());
  Mat4 size = Mat4::identity();
  // The wheel mesh has radius 1 and width 1, so the scales are its real measures. Radius 0.5 gives
  // a width of 0.45 * 0.8 = 0.36; below radius 0.375 the width stays at 0.27.
  size.at(0, 0) = 0.45f * std::max(0.6f, w.radius * 1.6f);
  size.at(1, 1) = size.at(2, 2) = w.radius;
  if (paintUniform >= 0) glUniform4f(paintUniform, 0.2f, 0.2f, 0.2f, 1);
  for (int axle = 0; axle < 2; ++axle)
    for (float side : {-1.0f, 1.0f}) {
      // The front axle is towards +Z: with axleZ 0 and a wheel base of 4 the axles are at 2 and
      // -2.
      const float z = w.axleZ + (axle == 0 ? w.wheelBase / 2 : -w.wheelBase / 2);
      const Mat4 hub = translation({side * w.trackWidth / 2, w.hubHeight, z});
      // Applied from right to left: sized, spun about its axle, steered, moved to the hub, then
      // placed with the body. Spinning before steering lets the axle itself turn with the
      // steering.
      const Mat4 wheel = body * hub * rotationY(axle == 0 ? steer : 0) * rotationX(spin) * size;
      setModel(wheel, modelUniform, normalUniform);
      wheel_.draw();
      ++drawCalls_;
    }
}

// Expects the depth program in use. See-through meshes cast no shadow.
void SceneRenderer::drawMovingDepth(const SceneDraw& scene) {
  for (const MovingMesh& m : scene.meshes) {
    if (m.mesh->material.color.a < 1) continue;
    setModel(objectPlacement(m.mesh->object()), depthModel_, -1);
    modelMesh(*m.mesh).draw();
    if (!m.mesh->model.empty()) drawWheels(m, depthModel_, -1, -1);
  }
}

// Called twice a frame, for opaque and then for see-through meshes; alpha below 1 decides which.
// Expects the plain program in use, since it switches only when a mesh's group differs from the
// last one.
void SceneRenderer::drawMovingLit(const SceneDraw& scene, bool seeThrough) {
  const int plain = static_cast<int>(SurfaceGroup::Plain);
  int inUse = plain;
  for (const MovingMesh& m : scene.meshes) {
    const Material& material = m.mesh->material;
    if ((material.color.a < 1) != seeThrough) continue;
    const int group = static_cast<int>(groupOf(material.surface));
    if (group != inUse) {
      world_[group].program.use();
      inUse = group;
    }
    const WorldUniforms& u = world_[group].u;
    const Color c = material.color;
    glUniform4f(u.paint, c.r, c.g, c.b, c.a);
    glUniform1f(u.alpha, c.a);
    glUniform1f(u.kind, static_cast<float>(material.surface));
    const bool lit = m.vehicle && braking(*m.vehicle);
    // Rolling backwards at 0.3 or slower leaves the reversing lamps off.
    const bool reversing = m.vehicle && m.vehicle->forwardSpeed < -0.3f;
    glUniform2f(u.lamps, lit ? 1.0f : 0.0f, reversing ? 1.0f : 0.0f);
    setModel(objectPlacement(m.mesh->object()), u.model, u.normalMatrix);
    modelMesh(*m.mesh).draw();
    ++drawCalls_;
    if (!m.mesh->model.empty()) drawWheels(m, u.model, u.normalMatrix, u.paint);
  }
  if (inUse != plain) world_[plain].program.use();
}

// Returns the matrix the lit pass uses to look up shadows. Needs prepareWorld to have run, for the
// depth program and the map.
Mat4 SceneRenderer::drawShadows(const SceneDraw& scene, Vec3 focus, Vec3 sunTravel, bool staticsRebuilt) {
  if (quality_.shadowMapSize <= 0) return ShadowMap::unshadowedLookup();
  const Vec3 centre = ShadowMap::snappedFocus(focus, kShadowStep);
  const Mat4 sunViewProj = ShadowMap::sunViewProj(centre, sunTravel, kShadowHalfExtent);
  depth_.use();
  glUniformMatrix4fv(depthViewProj_, 1, GL_FALSE, sunViewProj.m);
  glEnable(GL_POLYGON_OFFSET_FILL);
  // Pushes the stored depth slightly away from the sun, so that lit surfaces do not shadow
  // themselves. It must be off again before the lit pass.
  glPolygonOffset(2.0f, 4.0f);
  // New static geometry makes the kept depth wrong even when the centre and the sun have not
  // moved.
  if (staticsRebuilt) shadow_->invalidate();
  // What stands up casts (the flat ground group does not).
  if (shadow_->staticsStale(centre, sunTravel)) {
    shadow_->beginStatics(centre, sunTravel);
    // Batches are already in world coordinates, and drawMovingDepth left the last mesh's placement
    // in this uniform.
    glUniformMatrix4fv(depthModel_, 1, GL_FALSE, Mat4::identity().m);
    const Frustum sunView = Frustum::of(sunViewProj);
    // The reach is 45 * 1.5 = 67.5 metres, a little past the corner of the map's square at about
    // 63.6.
    batch_.draw(SurfaceGroup::Facade, sunView, centre, kShadowHalfExtent * 1.5f);
    batch_.draw(SurfaceGroup::Plain, sunView, centre, kShadowHalfExtent * 1.5f);
  }
  // Comes after the statics are up to date; the moving casters are drawn anew on every frame.
  shadow_->beginFrame();
  drawMovingDepth(scene);
  glDisable(GL_POLYGON_OFFSET_FILL);
  return ShadowMap::lookupMatrix(sunViewProj);
}

void SceneRenderer::draw(const SceneDraw& scene, int width, int height) {
  drawCalls_ = 0;
  glViewport(0, 0, width, height);
  if (!scene.camera || width <= 0 || height <= 0) {
    glClearColor(kSky.r, kSky.g, kSky.b, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    return;
  }
  // With a camera the stretched 3D view covers the whole window: no clear.

  const auto buildStart = std::chrono::steady_clock::now();
  const bool rebuilt = batch_.update(scene.statics);
  if (rebuilt)
    staticBuildMs_ = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - buildStart).count();
  turnWheels(scene);
  // prepareWorld must come before drawShadows. With nothing to light, the map may not exist yet,
  // so it is only invalidated if it does.
  const bool world = !scene.meshes.empty() || batch_.triangles() > 0;
  if (world)
    prepareWorld();
  else if (rebuilt && shadow_)
    shadow_->invalidate();

  const Camera& cam = *scene.camera;
  const SceneObject& eyeObject = cam.object();
  const Vec3 eye = eyeObject.position(), forward = eyeObject.forward();
  // A far plane at or before the near one is moved past it: near 0.5 and far 0.2 give far 0.6. The
  // fog terms below divide by the difference.
  const float nearPlane = std::max(0.01f, cam.nearPlane), farPlane = std::max(cam.nearPlane + 0.1f, cam.farPlane);
  const Mat4 viewProj =
      perspective(cam.fieldOfView, static_cast<float>(width) / static_cast<float>(height), nearPlane, farPlane) *
      lookAlong(eye, forward, eyeObject.up());
  Vec3 sunTravel = Vec3{0.3f, -1, 0.5f}.normalized();
  Vec3 sunColor = kSunTint;
  if (scene.light) {
    // The light's forward is the way its rays travel; the shaders get the opposite, towards the
    // sun.
    sunTravel = scene.light->object().forward();
    const float k = scene.light->intensity;
    sunColor = {scene.light->color.r * k * kSunTint.x, scene.light->color.g * k * kSunTint.y,
                scene.light->color.b * k * kSunTint.z};
  }
  const Vec3 toSun = -sunTravel;

  // What the camera looks at: where its view meets the ground, within reach.
  const float down = forward.y < -0.05f ? std::min(40.0f, eye.y / -forward.y) : 25.0f;
  // Looking down with forward.y -0.5 from a height of 10 gives 20, so the focus is 14 metres along
  // the view. A level view gives 17.5, and the upper limit is 28.
  const Vec3 focus = eye + forward * (down * 0.7f);

  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  // Without a world the shadow map may not exist, so drawShadows is not called.
  const Mat4 lookup = world ? drawShadows(scene, focus, sunTravel, rebuilt) : ShadowMap::unshadowedLookup();
  target_.begin(width, height);
  glClearColor(kSky.r, kSky.g, kSky.b, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

  // Lit world, near and small things first so that the depth test spares
  // the wide ground the pixels they cover: what moves, the static models,
  // the walls, then the ground.
  glEnable(GL_CULL_FACE);
  if (world) {
    detail_->bind(kDetailUnit);
    shadow_->bindTexture(kShadowUnit);
    const Frustum eyeView = Frustum::of(viewProj);
    // The fog pair turns a depth value d from 0 to 1 into density times view distance, as first /
    // (second - d). At d = 0 that is near * density, at d = 1 far * density.
    const FrameLight light{
        toSun,
        sunColor,
        {nearPlane * farPlane * kFogDensity / (farPlane - nearPlane), farPlane / (farPlane - nearPlane)}};
    for (const WorldProgram& w : world_) setFrameUniforms(w, viewProj, lookup, light);
    // The loop above leaves its last program in use, while drawMovingLit counts on the plain one.
    world_[static_cast<int>(SurfaceGroup::Plain)].program.use();
    drawMovingLit(scene, false);
    for (int g = kSurfaceGroups - 1; g >= 0; --g) {
      const auto group = static_cast<SurfaceGroup>(g);
      if (batch_.empty(group)) continue;
      world_[g].program.use();
      // Moving meshes left their own placement in the plain program.
      setModel(Mat4::identity(), world_[g].u.model, world_[g].u.normalMatrix);
      drawCalls_ += batch_.draw(group, eyeView, eye, quality_.detailReach);
    }
  }

  // Sky, only where nothing was drawn.
  glDisable(GL_CULL_FACE);
  // The depth was cleared to 1, and GL_LESS would reject a sky fragment at exactly that depth.
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_FALSE);
  sky_.use();
  glUniformMatrix4fv(skyViewProj_, 1, GL_FALSE, viewProj.m);
  glUniform3f(skyEye_, eye.x, eye.y, eye.z);
  skyDome_.draw();
  ++drawCalls_;

  // See-through materials (markers, glass) last, blended, without writing
  // depth, so what lies behind them still shows.
  glDepthFunc(GL_LESS);
  // The sky's program was in use. Without a world there are no meshes, so the pass below draws
  // nothing.
  world_[static_cast<int>(SurfaceGroup::Plain)].program.use();
  glEnable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  drawMovingLit(scene, true);
  // Must be on again before the next frame: glClear leaves the depth buffer untouched while the
  // mask is off.
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glDisable(GL_DEPTH_TEST);
  target_.finish(width, height);
  glActiveTexture(GL_TEXTURE0);
  glBindVertexArray(0);
  glUseProgram(0);
}

}  // namespace hauler
