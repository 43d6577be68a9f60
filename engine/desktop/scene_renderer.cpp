/*
 * Draws a frame's mesh renderers with OpenGL, one draw call each, using a single shader program
 * with diffuse light and distance fog. The constructor builds the program and uploads five unit
 * meshes made on the CPU; draw sets the camera, light and fog uniforms once, then drawMesh sets
 * the per-object ones and picks a mesh by shape number. Opaque objects go before see-through ones.
 * Construction, drawing and destruction all need the GL context current.
 */
#include "engine/desktop/scene_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "engine/desktop/gl.h"
#include "platform/rendering.h"
#include "platform/scene_object.h"

namespace hauler {

namespace {

// The source has no version line because compile puts one in front. Attribute locations 0 and 1
// must match the pointers set in the SceneRenderer constructor.
constexpr const char* kVertexShader = R"(layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
uniform mat4 uModel;
uniform mat3 uNormal;
uniform mat4 uViewProj;
out vec3 vNormal;
out vec3 vWorld;
void main() {
  vec4 world = uModel * vec4(aPos, 1.0);
  vWorld = world.xyz;
  vNormal = uNormal * aNormal;
  gl_Position = uViewProj * world;
}
)";

// uLightDir is the way the light travels, hence the minus sign. The 0.4 is ambient light that
// stays whatever the light's colour, and fog is the share of the lit colour that survives the
// distance.
constexpr const char* kFragmentShader = R"(in vec3 vNormal;
in vec3 vWorld;
uniform vec4 uColor;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uEye;
uniform vec3 uFogColor;
uniform float uFogDensity;
out vec4 fragColor;
void main() {
  vec3 n = normalize(vNormal);
  float diffuse = max(dot(n, -uLightDir), 0.0);
  vec3 lit = uColor.rgb * (0.4 + 0.6 * diffuse * uLightColor);
  float d = length(vWorld - uEye) * uFogDensity;
  float fog = exp(-d * d);
  fragColor = vec4(mix(uFogColor, lit, fog), uColor.a);
}
)";

// Per world unit: at distance 100 the exponent is 0.45 squared, so about 82% of the object's own
// colour remains; at 500 less than 1% does.
constexpr float kFogDensity = 0.0045f;

struct Vertex {
  float p[3];
  float n[3];
};

struct MeshData {
  std::vector<Vertex> vertices;
  std::vector<std::uint32_t> indices;

  // Adds four vertices of its own, so neighbouring faces keep separate flat normals. The
  // component-wise cross product of u and v must point against `normal`: the view matrix mirrors
  // the left-handed world, which turns that order into the counterclockwise one OpenGL treats as
  // front. Swapping u and v would get the face culled.
  void quad(Vec3 origin, Vec3 u, Vec3 v, Vec3 normal) {
    const auto base = static_cast<std::uint32_t>(vertices.size());
    for (Vec3 p : {origin, origin + u, origin + u + v, origin + v})
      vertices.push_back({{p.x, p.y, p.z}, {normal.x, normal.y, normal.z}});
    indices.insert(indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
  }
};

MeshData boxData() {
  MeshData d;
  // Each row is a face's normal, then its u and v edges. The first face starts at (0.5, -0.5,
  // -0.5), half a unit out along the normal and half back along both edges.
  const Vec3 faces[6][3] = {{{1, 0, 0}, {0, 0, 1}, {0, 1, 0}},  {{-1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
                            {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}},  {{0, -1, 0}, {0, 0, 1}, {1, 0, 0}},
                            {{0, 0, 1}, {0, 1, 0}, {1, 0, 0}},  {{0, 0, -1}, {1, 0, 0}, {0, 1, 0}}};
  for (const auto& f : faces) d.quad(f[0] * 0.5f - f[1] * 0.5f - f[2] * 0.5f, f[1], f[2], f[0]);
  return d;
}

// One-sided: with back faces culled it can't be seen from below.
MeshData planeData() {
  MeshData d;
  d.quad({-0.5f, 0, -0.5f}, {1, 0, 0}, {0, 0, 1}, {0, 1, 0});
  return d;
}

// A surface of revolution around Y from profile points (radius, height and
// the normal's up and outward parts), so the sphere, the cylinder and the
// capsule share one builder. A profile faces outward on its left as it runs:
// upward along an outer side, inward across a top, outward across a bottom.
struct ProfilePoint {
  float radius, y, ny, nr;
};

// Every profile point becomes a ring of segments + 1 vertices, the last repeating the first's
// position so that s + 1 needs no wrap. Starting from `base` lets several calls append to one
// mesh.
void revolve(MeshData& d, const std::vector<ProfilePoint>& profile, int segments) {
  const auto base = static_cast<std::uint32_t>(d.vertices.size());
  for (const ProfilePoint& p : profile)
    for (int s = 0; s <= segments; ++s) {
      const float a = 2 * 3.14159265f * static_cast<float>(s) / static_cast<float>(segments);
      const float c = std::cos(a), sn = std::sin(a);
      d.vertices.push_back({{p.radius * c, p.y, p.radius * sn}, {p.nr * c, p.ny, p.nr * sn}});
    }
  const auto ring = static_cast<std::uint32_t>(segments + 1);
  for (std::uint32_t r = 0; r + 1 < profile.size(); ++r)
    for (std::uint32_t s = 0; s < static_cast<std::uint32_t>(segments); ++s) {
      const std::uint32_t a = base + r * ring + s, b = a + ring;
      // Same winding rule as quad. Where a ring has radius 0, one triangle of each pair collapses
      // to nothing.
      d.indices.insert(d.indices.end(), {a, a + 1, b, a + 1, b + 1, b});
    }
}

// Both halves run upward, the bottom one from its pole to the rim and the top one from the rim to
// its pole, so calling bottom then top gives one continuous profile.
void hemisphereProfile(std::vector<ProfilePoint>& out, float centreY, bool top, int steps) {
  for (int i = 0; i <= steps; ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(steps);
    const float phi = top ? t * 1.5707963f : (1 - t) * 1.5707963f;
    const float ny = top ? std::sin(phi) : -std::sin(phi);
    const float nr = std::cos(phi);
    out.push_back({0.5f * nr, centreY + 0.5f * ny, ny, nr});
  }
}

MeshData sphereData() {
  std::vector<ProfilePoint> profile;
  hemisphereProfile(profile, 0, false, 8);
  hemisphereProfile(profile, 0, true, 8);
  MeshData d;
  revolve(d, profile, 24);
  return d;
}

// The two halves are centred one unit apart; revolve joins the lower rim at y = -0.5 to the upper
// one at 0.5, and that band is the straight side.
MeshData capsuleData() {
  std::vector<ProfilePoint> profile;
  hemisphereProfile(profile, -0.5f, false, 6);
  hemisphereProfile(profile, 0.5f, true, 6);
  MeshData d;
  revolve(d, profile, 24);
  return d;
}

// Side and caps are separate surfaces so that the rim has both an outward and a vertical normal,
// which keeps the edge sharp.
MeshData cylinderData() {
  MeshData d;
  revolve(d, {{0.5f, -0.5f, 0, 1}, {0.5f, 0.5f, 0, 1}}, 24);
  revolve(d, {{0.5f, 0.5f, 1, 0}, {0, 0.5f, 1, 0}}, 24);
  revolve(d, {{0, -0.5f, -1, 0}, {0.5f, -0.5f, -1, 0}}, 24);
  return d;
}

// The version string goes first, since GLSL allows only comments and white space before it. A
// compile error is printed and the shader handle is returned either way.
std::uint32_t compile(GLenum kind, const char* source) {
  const GLuint s = glCreateShader(kind);
  const char* parts[] = {kShaderVersion, source};
  glShaderSource(s, 2, parts, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[512];
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    std::fprintf(stderr, "hauler: shader: %s\n", log);
  }
  return s;
}

// Column-major 4x4, as OpenGL takes it.
struct Mat4 {
  float m[16] = {};
  // Translation sits in column 3: at(0, 3) is m[12].
  float& at(int row, int col) { return m[col * 4 + row]; }
};

Mat4 multiply(Mat4 a, Mat4 b) {
  Mat4 r;
  for (int row = 0; row < 4; ++row)
    for (int col = 0; col < 4; ++col) {
      float s = 0;
      for (int k = 0; k < 4; ++k) s += a.at(row, k) * b.at(k, col);
      r.at(row, col) = s;
    }
  return r;
}

// Maps the near plane to depth -1 and the far plane to +1. The -1 in the last row puts the
// distance ahead of the eye into w for the perspective divide.
Mat4 perspective(float fovYDegrees, float aspect, float nearPlane, float farPlane) {
  const float f = 1 / std::tan(fovYDegrees * kDegToRad / 2);
  Mat4 p;
  p.at(0, 0) = f / aspect;
  p.at(1, 1) = f;
  p.at(2, 2) = (farPlane + nearPlane) / (nearPlane - farPlane);
  p.at(2, 3) = 2 * farPlane * nearPlane / (nearPlane - farPlane);
  p.at(3, 2) = -1;
  return p;
}

// The world is left-handed (+Z forward); OpenGL's eye space looks down -Z,
// so the camera's forward becomes -Z.
Mat4 view(const SceneObject& eye) {
  const Vec3 r = eye.right(), u = eye.up(), f = eye.forward(), p = eye.position();
  Mat4 v;
  const Vec3 rows[3] = {r, u, -f};
  for (int i = 0; i < 3; ++i) {
    v.at(i, 0) = rows[i].x;
    v.at(i, 1) = rows[i].y;
    v.at(i, 2) = rows[i].z;
    // Moves the eye to the origin. With the eye at z = 10 looking along +Z, the last row is (0, 0,
    // -1) with offset 10, so a point at z = 15 lands at -5.
    v.at(i, 3) = -dot(rows[i], p);
  }
  v.at(3, 3) = 1;
  return v;
}

// Gives 0 for an axis scaled flat, so no infinity gets into the normal matrix.
float safeInverse(float s) { return std::fabs(s) > 1e-6f ? 1 / s : 0; }

}  // namespace

SceneRenderer::SceneRenderer() {
  program_ = glCreateProgram();
  const GLuint vs = compile(GL_VERTEX_SHADER, kVertexShader), fs = compile(GL_FRAGMENT_SHADER, kFragmentShader);
  glAttachShader(program_, vs);
  glAttachShader(program_, fs);
  glLinkProgram(program_);
  // Attached shaders are only marked here; they are freed with the program.
  glDeleteShader(vs);
  glDeleteShader(fs);
  uModel_ = glGetUniformLocation(program_, "uModel");
  uNormal_ = glGetUniformLocation(program_, "uNormal");
  uViewProj_ = glGetUniformLocation(program_, "uViewProj");
  uColor_ = glGetUniformLocation(program_, "uColor");
  uLightDir_ = glGetUniformLocation(program_, "uLightDir");
  uLightColor_ = glGetUniformLocation(program_, "uLightColor");
  uEye_ = glGetUniformLocation(program_, "uEye");
  uFogColor_ = glGetUniformLocation(program_, "uFogColor");
  uFogDensity_ = glGetUniformLocation(program_, "uFogDensity");

  // The order is the contract with drawMesh, which uses the renderer's shape number as the index.
  const MeshData data[5] = {boxData(), cylinderData(), sphereData(), capsuleData(), planeData()};
  for (int i = 0; i < 5; ++i) {
    Mesh& m = meshes_[static_cast<std::size_t>(i)];
    glGenVertexArrays(1, &m.vao);
    glGenBuffers(1, &m.vbo);
    glGenBuffers(1, &m.ibo);
    glBindVertexArray(m.vao);
    glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data[i].vertices.size() * sizeof(Vertex)),
                 data[i].vertices.data(), GL_STATIC_DRAW);
    // The index buffer binding is stored in the bound vertex array, so drawMesh only has to bind
    // the vao.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(data[i].indices.size() * sizeof(std::uint32_t)),
                 data[i].indices.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, n)));
    m.indexCount = static_cast<int>(data[i].indices.size());
  }
  glBindVertexArray(0);
}

SceneRenderer::~SceneRenderer() {
  for (Mesh& m : meshes_) {
    glDeleteBuffers(1, &m.vbo);
    glDeleteBuffers(1, &m.ibo);
    glDeleteVertexArrays(1, &m.vao);
  }
  glDeleteProgram(program_);
}

void SceneRenderer::draw(const SceneDraw& scene, int width, int height) {
  drawCalls_ = 0;
  glViewport(0, 0, width, height);
  glClearColor(kSky.r, kSky.g, kSky.b, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  // Comes after the clear so that the sky still shows, and before the aspect ratio divides by
  // height.
  if (!scene.camera || width <= 0 || height <= 0) return;

  const Camera& cam = *scene.camera;
  // The view applies first, then the projection. The far plane is kept at least 0.1 beyond the
  // camera's near plane.
  const Mat4 viewProj =
      multiply(perspective(cam.fieldOfView, static_cast<float>(width) / static_cast<float>(height),
                           std::max(0.01f, cam.nearPlane), std::max(cam.nearPlane + 0.1f, cam.farPlane)),
               view(cam.object()));
  // Stands in when the scene has no light: white, slanting downward.
  Vec3 lightDir = Vec3{0.3f, -1, 0.5f}.normalized();
  Color lightColor{1, 1, 1, 1};
  if (scene.light) {
    lightDir = scene.light->object().forward();
    const float k = scene.light->intensity;
    lightColor = {scene.light->color.r * k, scene.light->color.g * k, scene.light->color.b * k, 1};
  }
  const Vec3 eye = cam.object().position();

  glEnable(GL_DEPTH_TEST);
  glEnable(GL_CULL_FACE);
  glUseProgram(program_);
  glUniformMatrix4fv(uViewProj_, 1, GL_FALSE, viewProj.m);
  glUniform3f(uLightDir_, lightDir.x, lightDir.y, lightDir.z);
  glUniform3f(uLightColor_, lightColor.r, lightColor.g, lightColor.b);
  glUniform3f(uEye_, eye.x, eye.y, eye.z);
  // The same colour as the clear, so distant objects melt into the background.
  glUniform3f(uFogColor_, kSky.r, kSky.g, kSky.b);
  glUniform1f(uFogDensity_, kFogDensity);

  // Opaque first; see-through materials (markers, glass) after, blended and
  // without writing depth, so what lies behind them still shows.
  for (const MeshRenderer* m : scene.meshes)
    if (m->material.color.a >= 1) drawMesh(*m);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_FALSE);
  // Still depth tested, so opaque objects hide what is behind them. These are drawn in list order,
  // not sorted by distance.
  for (const MeshRenderer* m : scene.meshes)
    if (m->material.color.a < 1) drawMesh(*m);
  // Must be restored: glClear obeys the depth mask, and the next frame's depth clear would
  // otherwise do nothing.
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glDisable(GL_DEPTH_TEST);
  glBindVertexArray(0);
  glUseProgram(0);
}

// Relies on draw having made the program current, since glUniform acts on the current program.
void SceneRenderer::drawMesh(const MeshRenderer& m) {
  const SceneObject& o = m.object();
  const Mat3 r = o.rotation();
  const Vec3 s = o.lossyScale(), p = o.position();
  Mat4 model;
  float normal[9];
  for (int row = 0; row < 3; ++row) {
    const float cols[3] = {s.x, s.y, s.z};
    for (int col = 0; col < 3; ++col) {
      model.at(row, col) = r.m[row][col] * cols[col];
      // Normals take the inverse scale so they stay perpendicular to stretched surfaces: with
      // scale (2, 1, 1) and no rotation, (1, 1, 0) becomes (0.5, 1, 0). The shader restores the
      // length.
      normal[col * 3 + row] = r.m[row][col] * safeInverse(cols[col]);
    }
  }
  model.at(0, 3) = p.x;
  model.at(1, 3) = p.y;
  model.at(2, 3) = p.z;
  model.at(3, 3) = 1;
  const Color c = m.material.color;
  glUniformMatrix4fv(uModel_, 1, GL_FALSE, model.m);
  glUniformMatrix3fv(uNormal_, 1, GL_FALSE, normal);
  glUniform4f(uColor_, c.r, c.g, c.b, c.a);
  // An out-of-range shape number falls to the nearest end of the table instead of indexing past
  // it.
  const auto shape = static_cast<std::size_t>(std::clamp(static_cast<int>(m.shape), 0, 4));
  const Mesh& mesh = meshes_[shape];
  glBindVertexArray(mesh.vao);
  glDrawElements(GL_TRIANGLES, mesh.indexCount, GL_UNSIGNED_INT, nullptr);
  ++drawCalls_;
}

}  // namespace hauler
