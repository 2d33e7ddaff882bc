// The browser's GL functions: linked in directly (emscripten's WebGL2 calls), not looked up.
#include "platform/render/gl.h"

#include <emscripten.h>

#include <cstdlib>
#include <string>

// The renderer the browser draws with, where it tells it (WEBGL_debug_renderer_info); empty
// where it does not. The caller frees it.
EM_JS(char*, pw_unmasked_renderer, (), {
    var ext = GLctx ? GLctx.getExtension("WEBGL_debug_renderer_info") : null;
    var name = ext ? String(GLctx.getParameter(ext.UNMASKED_RENDERER_WEBGL) || "") : "";
    var n = lengthBytesUTF8(name) + 1;
    var p = _malloc(n);
    stringToUTF8(name, p, n);
    return p;
});

namespace pw::gl {

#define PW_GL_DEFINE(type, name) type name = nullptr;
PW_GL_FUNCTIONS(PW_GL_DEFINE)
PW_GL_OPTIONAL_FUNCTIONS(PW_GL_DEFINE)
#undef PW_GL_DEFINE

namespace {
bool g_loaded = false;

// The one function of the list that GL ES lacks; found here before any global name.
void glDepthRange(GLdouble nearValue, GLdouble farValue) { glDepthRangef(GLfloat(nearValue), GLfloat(farValue)); }

// WebGL names its renderer "WebKit WebGL"; the real one, where the browser tells it, is what
// the page reports (on the console at start).
const GLubyte* glGetString(GLenum name) {
    if (name == GL_RENDERER) {
        static const std::string real = [] {
            char* p = pw_unmasked_renderer();
            std::string s = p ? p : "";
            std::free(p);
            return s;
        }();
        if (!real.empty()) return reinterpret_cast<const GLubyte*>(real.c_str());
    }
    return ::glGetString(name);
}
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

bool flushOverlapsCalls() { return false; }

// What the renderers do differently on a software renderer (the depth buffer cleared one
// frame in eight, drawing into slices of its range) buys nothing here: WebGL clears the
// drawing buffer itself after every frame it shows. So none counts as one.
bool isSoftwareRenderer(const std::string&) { return false; }

}  // namespace pw::gl
