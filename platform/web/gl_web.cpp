// The browser's GL functions: linked in directly (emscripten's WebGL2 calls), not looked up.
#include "platform/gl.h"

#include <string>

namespace pw::gl {

#define PW_GL_DEFINE(type, name) type name = nullptr;
PW_GL_FUNCTIONS(PW_GL_DEFINE)
PW_GL_OPTIONAL_FUNCTIONS(PW_GL_DEFINE)
#undef PW_GL_DEFINE

namespace {
bool g_loaded = false;

// The one function of the list that GL ES lacks; found here before any global name.
void glDepthRange(GLdouble nearValue, GLdouble farValue) { glDepthRangef(GLfloat(nearValue), GLfloat(farValue)); }
}  // namespace

bool load(std::string&) {
#define PW_GL_LINK(type, name) name = &gl##name;
    PW_GL_FUNCTIONS(PW_GL_LINK)
#undef PW_GL_LINK
    // WebGL has no program binaries: the optional ones stay null, and no program is kept.
    g_loaded = true;
    return true;
}

bool loaded() { return g_loaded; }

int contextVersion() {
    GLint major = 0, minor = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    glGetIntegerv(GL_MINOR_VERSION, &minor);
    if (glGetError() != GL_NO_ERROR) return 0;
    return major * 10 + minor;
}

// WebGL2 leaves them out of GL ES 3.0.
bool hasTextureSwizzle() { return false; }

// The browser hides which renderer draws; a software one is not told apart.
bool isSoftwareRenderer(const std::string&) { return false; }

}  // namespace pw::gl
