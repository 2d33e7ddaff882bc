#pragma once
// The browser's GL is WebGL2, GL ES 3.0: its header gives the types of nearly every function
// the renderers call. GL ES has only the float form of the depth range; the renderers keep
// the desktop's name and type, and gl_web.cpp passes it on as floats.
#include <GLES3/gl3.h>

typedef double GLdouble;
typedef void (*PFNGLDEPTHRANGEPROC)(GLdouble n, GLdouble f);
