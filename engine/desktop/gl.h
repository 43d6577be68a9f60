#pragma once
// OpenGL as the front-end uses it: 3.3 core on the desktop, WebGL 2 (OpenGL
// ES 3.0) in the browser. Shaders are written in what GLSL 3.30 and GLSL ES
// 3.00 have in common, without a version line: kShaderVersion goes first.

#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
namespace hauler {
inline constexpr const char* kShaderVersion = "#version 300 es\nprecision highp float;\n";
inline constexpr const char* kUiShaderVersion = "#version 300 es";
}  // namespace hauler
#else
#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>
namespace hauler {
inline constexpr const char* kShaderVersion = "#version 330 core\n";
inline constexpr const char* kUiShaderVersion = "#version 330 core";
}  // namespace hauler
#endif
