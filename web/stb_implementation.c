/* The stb image reader and PNG writer the front-end uses, compiled once for
   the web build (the desktop build links Debian's stb library). */
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image.h>
#include <stb_image_write.h>
