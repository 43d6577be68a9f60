#pragma once
// Shader programs from one source for both OpenGL 3.3 core and OpenGL ES
// 3.0 / WebGL 2: the source is written in the common subset, and the
// version line and default precisions are put in front at start-up, after
// asking the context which of the two it is.

#include <cstdint>
#include <string>
#include <string_view>

namespace hauler::render {

enum class GlslDialect { Core330, Es300 };

// The dialect of the current context ("OpenGL ES" in its version string).
[[nodiscard]] GlslDialect contextDialect();
// What goes in front of a stage's source in a dialect.
[[nodiscard]] std::string shaderPrelude(GlslDialect dialect, bool fragment);

class ShaderProgram {
 public:
  ShaderProgram() = default;
  ShaderProgram(const ShaderProgram&) = delete;
  ShaderProgram& operator=(const ShaderProgram&) = delete;
  ~ShaderProgram();

  // Compiles and links, with `defines` ("#define NAME\n" lines) after the
  // prelude; false with the compiler's log in `error`.
  bool build(GlslDialect dialect, std::string_view vertex, std::string_view fragment, std::string& error,
             std::string_view defines = {});
  void use() const;
  [[nodiscard]] int uniform(const char* name) const;
  [[nodiscard]] std::uint32_t id() const { return program_; }

 private:
  std::uint32_t program_ = 0;
};

}  // namespace hauler::render
