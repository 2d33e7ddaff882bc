/*
 * Defines the GL function pointers and fills them by name through SDL, so a context must be
 * current before load runs; the version query then calls through them.
 */
#include "platform/render/gl.h"

#include <cstdio>

#include <SDL.h>

namespace pw::gl {

#define PW_GL_DEFINE(type, name) type name = nullptr;
PW_GL_FUNCTIONS(PW_GL_DEFINE)
PW_GL_OPTIONAL_FUNCTIONS(PW_GL_DEFINE)
#undef PW_GL_DEFINE

namespace {
bool g_loaded = false;
}

bool load(std::string& error) {
    // Cleared first so that a failed reload reports false, though pointers ahead of the missing
    // one are already replaced.
    g_loaded = false;
#define PW_GL_LOAD(type, name)                                                        \
    name = reinterpret_cast<type>(SDL_GL_GetProcAddress("gl" #name));                 \
    if (!name) {                                                                      \
        error = "the OpenGL driver lacks gl" #name;                                    \
        return false;                                                                 \
    }
    PW_GL_FUNCTIONS(PW_GL_LOAD)
#undef PW_GL_LOAD
#define PW_GL_LOAD_OPTIONAL(type, name) name = reinterpret_cast<type>(SDL_GL_GetProcAddress("gl" #name));
    PW_GL_OPTIONAL_FUNCTIONS(PW_GL_LOAD_OPTIONAL)
#undef PW_GL_LOAD_OPTIONAL
    g_loaded = true;
    return true;
}

bool loaded() { return g_loaded; }

int contextVersion() {
    if (!GetIntegerv) return 0;
    GLint major = 0, minor = 0;
    GetIntegerv(GL_MAJOR_VERSION, &major);
    GetIntegerv(GL_MINOR_VERSION, &minor);
    // Contexts older than 3.0 reject these two queries with an error, which becomes 0.
    if (GetError() != GL_NO_ERROR) return 0;
    // Versions compare as plain integers: 4.1 gives 41, above 33.
    return major * 10 + minor;
}

bool hasTextureSwizzle() { return true; }

bool flushOverlapsCalls() { return true; }

bool isSoftwareRenderer(const std::string& name) {
    // A case-sensitive substring match, because the driver's name carries further details around
    // these words.
    for (const char* software : {"llvmpipe", "softpipe", "swrast"})
        if (name.find(software) != std::string::npos) return true;
    return false;
}

}  // namespace pw::gl
