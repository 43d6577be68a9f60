#pragma once
// The renderer's shader sources, in the subset GLSL 3.30 core and GLSL ES
// 3.00 share; shaderPrelude() adds the version line and precisions.

namespace hauler::render::shaders {

// Lit, shadowed and fogged surfaces: shapes, models and the static world.
// Light is worked out per vertex (the world is made of flat faces, and the
// sun is a directional light, so a face's vertices agree), which leaves the
// fragment shader the shadow, the grain and the fog: Mesa's software
// renderer pays for every operation of every pixel.
//
// Compiled in three variants, one per group of surfaces, so that each pixel
// runs only its own group's code: GROUND (grass, dirt, asphalt, road,
// pavement: grain from the detail texture, lane markings), FACADE (rows of
// windows, no shadow) and neither (models: paint, glow and the vehicle's
// lamps).
inline constexpr const char* kWorldVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec4 aSurface;
uniform mat4 uModel;
uniform mat3 uNormalMatrix;
uniform mat4 uViewProj;
uniform mat4 uShadowMatrix;
uniform vec4 uPaint;
uniform vec3 uSunDirection;
uniform vec3 uSunColor;
uniform vec3 uSkyAmbient;
uniform vec3 uGroundAmbient;
uniform vec2 uLamps;
uniform float uKind;
out vec3 vAmbient;
out vec3 vSun;
#if !defined(FACADE)
out vec3 vShadow;
#endif
#if defined(GROUND) || defined(FACADE)
out vec3 vDetail;
#endif
#if defined(GROUND)
out vec3 vRoad;
#endif
void main() {
  vec4 world = uModel * vec4(aPosition, 1.0);
  vec3 n = normalize(uNormalMatrix * aNormal);
  vec3 base = mix(uPaint.rgb, aColor.rgb, aColor.a);
  float kind = aSurface.w > 0.5 ? aSurface.w : uKind;
  float glow = 0.0;
#if defined(GROUND)
  // The detail texture's place, and how much of the grass tint.
  vDetail = vec3(world.xz * 0.3, 1.0 - step(0.5, abs(kind - 1.0)));
  vRoad = aSurface.xyz;
#elif defined(FACADE)
  vDetail = vec3((abs(n.x) > 0.5 ? world.z : world.x) / 3.0, world.y / 3.2, step(abs(n.y), 0.5) * step(2.0, world.y));
#else
  if (kind > 16.5) {
    glow = uLamps.y;
    base = mix(base * 0.6, vec3(1.0, 1.0, 0.92), uLamps.y);
  } else if (kind > 15.5) {
    glow = uLamps.x;
    base = mix(base * 0.6, vec3(1.0, 0.12, 0.08), uLamps.x);
  } else if (kind > 6.5) {
    glow = 1.0;
  }
#endif
  vec3 ambient = mix(uGroundAmbient, uSkyAmbient, n.y * 0.5 + 0.5);
  vAmbient = mix(base * ambient, base, glow);
  vSun = base * uSunColor * max(dot(n, uSunDirection), 0.0) * (1.0 - glow);
#if !defined(FACADE)
  vShadow = (uShadowMatrix * world).xyz;
#endif
  gl_Position = uViewProj * world;
}
)";

inline constexpr const char* kWorldFragment = R"(
#if !defined(FACADE)
in vec3 vShadow;
#endif
#if defined(GROUND) || defined(FACADE)
in vec3 vDetail;
#endif
#if defined(GROUND)
in vec3 vRoad;
#endif
in vec3 vAmbient;
in vec3 vSun;
uniform float uAlpha;
uniform vec3 uFogColor;
uniform vec2 uFogDepth;
uniform sampler2D uDetail;
uniform sampler2DShadow uShadowMap;
out vec4 fragColor;

void main() {
#if defined(FACADE)
  // Walls take no shadow: few are seen in one, and they cover much of the screen.
  vec3 lit = vAmbient + vSun;
  vec2 cell = fract(vDetail.xy);
  float window = step(0.2, cell.x) * step(cell.x, 0.8) * step(0.3, cell.y) * step(cell.y, 0.85) * vDetail.z;
  float bright = fract(sin(dot(floor(vDetail.xy), vec2(12.9898, 78.233))) * 43758.5453);
  lit = mix(lit, mix(vec3(0.12, 0.17, 0.24), vec3(0.42, 0.5, 0.6), bright), window);
#else
  vec3 p = vShadow;
  float shadow = p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0 ? 1.0 : texture(uShadowMap, p);
  vec3 lit = vAmbient + vSun * shadow;
#endif
#if defined(GROUND)
  vec4 grain = texture(uDetail, vDetail.xy);
  lit *= 0.74 + 0.48 * grain.r;
  lit = mix(lit, lit * vec3(1.2, 1.08, 0.6), grain.g * 0.7 * vDetail.z);
  if (vRoad.z > 0.5) {
    float centre = step(abs(vRoad.x), 0.12) * step(fract(vRoad.y / 9.0), 0.5);
    float edge = step(abs(abs(vRoad.x) - (vRoad.z - 0.45)), 0.1);
    lit = mix(lit, (vAmbient + vSun * shadow) * 3.0, max(centre, edge) * 0.8);
  }
#endif
  // Fog by the depth of the pixel: (near * far) / (far - z * (far - near)).
  float depth = uFogDepth.x / (uFogDepth.y - gl_FragCoord.z);
  fragColor = vec4(mix(uFogColor, lit, exp(-depth * depth)), uAlpha);
}
)";

// Depth only, from the sun, for the shadow map.
inline constexpr const char* kDepthVertex = R"(
layout(location = 0) in vec3 aPosition;
uniform mat4 uModel;
uniform mat4 uViewProj;
void main() { gl_Position = uViewProj * uModel * vec4(aPosition, 1.0); }
)";

inline constexpr const char* kDepthFragment = R"(
out vec4 fragColor;
void main() { fragColor = vec4(1.0); }
)";

// The sky: a dome around the eye with the gradient in its vertices, at the
// far plane, drawn after the opaque world so that only the pixels nothing
// covers pay for it (and those only pass a colour on).
inline constexpr const char* kSkyVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
uniform vec3 uEye;
out vec3 vColor;
void main() {
  vColor = aColor.rgb;
  vec4 p = uViewProj * vec4(uEye + aPosition * 10.0, 1.0);
  gl_Position = p.xyww;
}
)";

inline constexpr const char* kSkyFragment = R"(
in vec3 vColor;
out vec4 fragColor;
void main() { fragColor = vec4(vColor, 1.0); }
)";

}  // namespace hauler::render::shaders
