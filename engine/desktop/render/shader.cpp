/*
 * Turns shader source text into a linked GL program for either dialect. build() puts the prelude
 * and the defines in front of each stage, compiles both, links them and hands back the driver's
 * log on failure; use() and uniform() then work on the stored program name.
 */
#include "engine/desktop/render/shader.h"

#include <cstring>

#include "engine/desktop/render/gl.h"

namespace hauler::render {

namespace {

// `out` holds the shader's name even when compiling fails, so the caller deletes it in both cases.
// The log is cut to fit the buffer.
bool compileStage(GLenum kind, const std::string& source, GLuint& out, std::string& error) {
  out = glCreateShader(kind);
  const char* text = source.c_str();
  glShaderSource(out, 1, &text, nullptr);
  glCompileShader(out);
  GLint ok = 0;
  glGetShaderiv(out, GL_COMPILE_STATUS, &ok);
  if (ok) return true;
  char log[1024] = {};
  glGetShaderInfoLog(out, sizeof log, nullptr, log);
  error = std::string(kind == GL_VERTEX_SHADER ? "vertex shader: " : "fragment shader: ") + log;
  return false;
}

}  // namespace

GlslDialect contextDialect() {
  const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  return version && std::strstr(version, "OpenGL ES") ? GlslDialect::Es300 : GlslDialect::Core330;
}

std::string shaderPrelude(GlslDialect dialect, bool fragment) {
  // The version line has to come first in the source, which is why the prelude goes ahead of the
  // defines.
  if (dialect == GlslDialect::Core330) return "#version 330 core\n";
  // ES needs a default float precision in fragment shaders; high precision
  // keeps world positions (hundreds of metres) steady in fog and detail.
  return fragment ? "#version 300 es\nprecision highp float;\nprecision highp sampler2DShadow;\n"
                  : "#version 300 es\nprecision highp float;\n";
}

ShaderProgram::~ShaderProgram() {
  if (program_) glDeleteProgram(program_);
}

bool ShaderProgram::build(GlslDialect dialect, std::string_view vertex, std::string_view fragment, std::string& error,
                          std::string_view defines) {
  GLuint vs = 0, fs = 0;
  const std::string head(defines);
  // A vertex stage that fails stops the chain, so `fs` stays 0 and `error` keeps the vertex log.
  const bool compiled =
      compileStage(GL_VERTEX_SHADER, shaderPrelude(dialect, false) + head + std::string(vertex), vs, error) &&
      compileStage(GL_FRAGMENT_SHADER, shaderPrelude(dialect, true) + head + std::string(fragment), fs, error);
  if (compiled) {
    program_ = glCreateProgram();
    glAttachShader(program_, vs);
    glAttachShader(program_, fs);
    glLinkProgram(program_);
  }
  // Deleting an attached shader only marks it: GL keeps it until the program lets go of it.
  if (vs) glDeleteShader(vs);
  if (fs) glDeleteShader(fs);
  if (!compiled) return false;
  GLint ok = 0;
  glGetProgramiv(program_, GL_LINK_STATUS, &ok);
  if (ok) return true;
  char log[1024] = {};
  glGetProgramInfoLog(program_, sizeof log, nullptr, log);
  error = std::string("shader link: ") + log;
  return false;
}

void ShaderProgram::use() const { glUseProgram(program_); }

// Gives -1 for a name the linked program does not use, and glUniform calls ignore that location.
int ShaderProgram::uniform(const char* name) const { return glGetUniformLocation(program_, name); }

}  // namespace hauler::render
