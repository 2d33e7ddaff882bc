// The game's window in the browser: SDL2's canvas with a WebGL2 (GL ES 3.0) context. The page
// sizes the canvas (it fills the page); SDL draws it at the device's pixel ratio.
#include "platform/window/window.h"

#include <SDL.h>
#include <emscripten.h>

#include <string>

#include "platform/render/gl.h"

// emscripten turns on every extension the browser offers when it makes a context, one call
// to the browser's GPU process each (tens of ms on a first visit); the game uses none of
// them. Asked of the context SDL is about to make.
EM_JS(void, pw_context_without_extensions, (), {
    if (typeof EGL !== 'undefined' && EGL.contextAttributes) EGL.contextAttributes.enableExtensionsByDefault = false;
});

namespace pw {

Window::~Window() { close(); }

// Nothing in the browser reads the environment.
void Window::prepareEnvironment(int) {}

bool Window::open(const WindowSettings& s, std::string& error) {
    close();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("no canvas (") + SDL_GetError() + ")";
        return false;
    }
    ownsVideo_ = true;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);

    // Resizable: SDL then follows the size the page gives the canvas, and its pixel ratio.
    const Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    title_ = s.title;
    window_ = SDL_CreateWindow(title_.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                               s.width > 0 ? s.width : 1280, s.height > 0 ? s.height : 720, flags);
    if (!window_) {
        error = std::string("no canvas (") + SDL_GetError() + ")";
        close();
        return false;
    }
    pw_context_without_extensions();
    context_ = SDL_GL_CreateContext(window_);
    if (!context_) {
        error = std::string("this browser has no WebGL2 (") + SDL_GetError() + ")";
        close();
        return false;
    }
    SDL_GL_MakeCurrent(window_, static_cast<SDL_GLContext>(context_));
    std::string loadError;
    gl::load(loadError);
    auto str = [](GLenum e) {
        const GLubyte* v = gl::GetString(e);
        return v ? std::string(reinterpret_cast<const char*>(v)) : std::string("unknown");
    };
    glVersion_ = str(GL_VERSION);
    glRenderer_ = str(GL_RENDERER);
    if (gl::contextVersion() < 30) {
        error = "this browser has no WebGL2 (found " + glVersion_ + ")";
        close();
        return false;
    }
    // The browser paces frames itself (requestAnimationFrame).
    vsync_ = true;
    return true;
}

}  // namespace pw
