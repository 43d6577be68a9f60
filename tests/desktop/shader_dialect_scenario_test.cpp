// The renderer's shader sources compile and link as GLSL 3.30 core and, on
// a context that also takes GLSL ES 3.00 (Mesa's does), as ES too: the web
// build uses the same sources with the other prelude.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/desktop/render/gl.h"
#include "engine/desktop/render/shader.h"
#include "engine/desktop/render/shaders.h"
#include "tests/desktop/desktop_fixture.h"

namespace hauler::test {
namespace {

// Five vertex, fragment and define combinations are built on the fixture's window, after a check
// of the prelude each dialect gets. The extension scan needs a current context, so it follows the
// window assertion, and its answer decides whether the ES half of the loop runs.
bool contextTakesEs3() {
  GLint count = 0;
  glGetIntegerv(GL_NUM_EXTENSIONS, &count);
  for (GLint i = 0; i < count; ++i) {
    // A core profile has no single extension string to search, so the names are fetched one by one
    // by index.
    const auto* name = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, static_cast<GLuint>(i)));
    if (name && std::strcmp(name, "GL_ARB_ES3_compatibility") == 0) return true;
  }
  return false;
}

TEST_F(DesktopTest, EveryShaderBuildsInBothDialects) {
  ASSERT_TRUE(sharedWindow());
  EXPECT_EQ(render::contextDialect(), render::GlslDialect::Core330);
  EXPECT_EQ(render::shaderPrelude(render::GlslDialect::Core330, true), "#version 330 core\n");
  // Searching backwards from position 0 can match only at the very start, so this is a prefix
  // test: more text may follow the precision line.
  EXPECT_EQ(render::shaderPrelude(render::GlslDialect::Es300, true).rfind("#version 300 es\nprecision highp float;", 0),
            0u);
  const struct {
    const char *name, *vertex, *fragment, *defines;
  } programs[] = {
      {"ground", render::shaders::kWorldVertex, render::shaders::kWorldFragment, "#define GROUND\n"},
      {"facade", render::shaders::kWorldVertex, render::shaders::kWorldFragment, "#define FACADE\n"},
      {"plain", render::shaders::kWorldVertex, render::shaders::kWorldFragment, ""},
      {"shadow", render::shaders::kDepthVertex, render::shaders::kDepthFragment, ""},
      {"sky", render::shaders::kSkyVertex, render::shaders::kSkyFragment, ""},
  };
  const bool es = contextTakesEs3();
  for (const auto& p : programs)
    for (render::GlslDialect d : {render::GlslDialect::Core330, render::GlslDialect::Es300}) {
      if (d == render::GlslDialect::Es300 && !es) continue;
      render::ShaderProgram program;
      std::string error;
      EXPECT_TRUE(program.build(d, p.vertex, p.fragment, error, p.defines))
          << p.name << (d == render::GlslDialect::Es300 ? " as ES 3.00: " : " as 3.30: ") << error;
    }
  // Skipping comes last so that the 3.30 builds are checked even where ES is not taken.
  if (!es) GTEST_SKIP() << "this context takes no GLSL ES 3.00";
}

}  // namespace
}  // namespace hauler::test
