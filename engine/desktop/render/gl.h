#pragma once
// OpenGL for the renderer: the 3.3 core entry points, which are also those
// of OpenGL ES 3.0 / WebGL 2 that the renderer restricts itself to.

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>
