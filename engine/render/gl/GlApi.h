#pragma once
// The one place that knows where GL's declarations come from. Code that draws keeps to the
// part of OpenGL 3.3 core that OpenGL ES 3.0 / WebGL2 also has, so the same calls serve the
// web build.
#if defined(__EMSCRIPTEN__)
#include <GLES3/gl3.h>
#else
#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES 1
#endif
#include <GL/glcorearb.h>
#endif
