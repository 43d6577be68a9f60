# The libraries of the WebAssembly build, from Debian's source packages as
# scripts/web.sh unpacks and builds them in HAULER_WEB_LIBS:
#   src/<package>/       the unpacked sources
#   prefix/              SDL2 as its own CMake build (emcmake) installs it
#   bullet/              Bullet's dynamics, collision and maths libraries, built by its CMake
#   sqlite/sqlite3.c     SQLite's single-file amalgamation
# Dear ImGui (its core and the SDL2 and OpenGL 3 backends), SQLite and the
# stb image readers are compiled here. The targets carry the names the
# native build gets from its find modules, so the rest of the build is the
# same for both.

set(HAULER_WEB_LIBS "" CACHE PATH "The folder scripts/web.sh builds the web libraries in")
if(NOT IS_DIRECTORY "${HAULER_WEB_LIBS}/src")
  message(FATAL_ERROR "HAULER_WEB_LIBS does not name the web libraries' folder; build with scripts/web.sh")
endif()
file(GLOB bullet_src "${HAULER_WEB_LIBS}/src/bullet-*")
file(GLOB imgui_src "${HAULER_WEB_LIBS}/src/imgui-*")

# Everything the game's code throws is caught somewhere (scene files, the
# store): emscripten's exceptions are on for every part of the build.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)
# Its libc++ has coroutines only as std::experimental, which clang 14 warns
# is going away (platform/coroutine.h picks the standard header where there).
add_compile_options(-Wno-deprecated-experimental-coroutine)

add_library(SDL2::SDL2 STATIC IMPORTED GLOBAL)
set_target_properties(SDL2::SDL2 PROPERTIES
  IMPORTED_LOCATION "${HAULER_WEB_LIBS}/prefix/lib/libSDL2.a"
  INTERFACE_INCLUDE_DIRECTORIES "${HAULER_WEB_LIBS}/prefix/include/SDL2")
# WebGL is the browser's: nothing to link.
add_library(OpenGL::GL INTERFACE IMPORTED GLOBAL)

set(BULLET_INCLUDE_DIRS "${bullet_src}/src")
set(BULLET_LIBRARIES
  "${HAULER_WEB_LIBS}/bullet/src/BulletDynamics/libBulletDynamics.a"
  "${HAULER_WEB_LIBS}/bullet/src/BulletCollision/libBulletCollision.a"
  "${HAULER_WEB_LIBS}/bullet/src/LinearMath/libLinearMath.a")

add_library(hauler_web_sqlite STATIC "${HAULER_WEB_LIBS}/sqlite/sqlite3.c")
target_include_directories(hauler_web_sqlite SYSTEM PUBLIC "${HAULER_WEB_LIBS}/sqlite")
# One thread, no extensions to load: the browser has neither.
target_compile_definitions(hauler_web_sqlite PRIVATE SQLITE_THREADSAFE=0 SQLITE_OMIT_LOAD_EXTENSION)
target_compile_options(hauler_web_sqlite PRIVATE -w)
add_library(SQLite::SQLite3 ALIAS hauler_web_sqlite)

# nlohmann-json and stb are header libraries of the machine; only their own
# folders go on the include path, never /usr/include itself.
set(web_headers "${CMAKE_BINARY_DIR}/web-headers")
file(MAKE_DIRECTORY "${web_headers}")
file(CREATE_LINK /usr/include/nlohmann "${web_headers}/nlohmann" SYMBOLIC)
# tinygltf (the .glb model reader) is one header that uses both.
file(CREATE_LINK /usr/include/tiny_gltf.h "${web_headers}/tiny_gltf.h" SYMBOLIC)
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED GLOBAL)
set_target_properties(nlohmann_json::nlohmann_json PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${web_headers}")

add_library(hauler_web_imgui STATIC
  "${imgui_src}/imgui.cpp" "${imgui_src}/imgui_draw.cpp" "${imgui_src}/imgui_tables.cpp"
  "${imgui_src}/imgui_widgets.cpp" "${imgui_src}/backends/imgui_impl_sdl.cpp"
  "${imgui_src}/backends/imgui_impl_opengl3.cpp" "${PROJECT_SOURCE_DIR}/web/stb_implementation.c")
target_include_directories(hauler_web_imgui SYSTEM PUBLIC "${imgui_src}" /usr/include/stb)
# ImGui's OpenGL backend takes emscripten for OpenGL ES 2 unless told.
target_compile_definitions(hauler_web_imgui PUBLIC IMGUI_IMPL_OPENGL_ES3)
target_compile_options(hauler_web_imgui PRIVATE -w)
target_link_libraries(hauler_web_imgui PUBLIC SDL2::SDL2)
add_library(PkgConfig::IMGUI ALIAS hauler_web_imgui)
