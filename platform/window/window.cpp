#include "platform/window/window.h"

#include <SDL.h>

#include <cstdlib>
#include <string>

#include "platform/render/gl.h"

namespace pw {

Window::~Window() { close(); }

void Window::prepareEnvironment(int shadingThreads) {
    // Without a session bus, D-Bus would "autolaunch" one through the X server for SDL's
    // screensaver and input-method calls; on a bare X server that can block start-up forever.
    // An address that fails at once lets SDL carry on without it.
    if (!SDL_getenv("DBUS_SESSION_BUS_ADDRESS")) setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 0);
    // Read when the context is made.
    if (shadingThreads > 0) setenv("LP_NUM_THREADS", std::to_string(shadingThreads).c_str(), 0);
}

bool Window::open(const WindowSettings& s, std::string& error) {
    close();
    if (!SDL_getenv("SDL_VIDEODRIVER") && !SDL_getenv("DISPLAY") && !SDL_getenv("WAYLAND_DISPLAY")) {
        error = "no display available (neither DISPLAY nor WAYLAND_DISPLAY is set); try --headless";
        return false;
    }
    // With only X11 about, skip the Wayland probe and its noise on stderr.
    if (!SDL_getenv("SDL_VIDEODRIVER") && !SDL_getenv("WAYLAND_DISPLAY")) SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    prepareEnvironment();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("no display available (") + SDL_GetError() + "); try --headless";
        return false;
    }
    ownsVideo_ = true;
    // Without a display SDL falls back to drawing off screen; a player would see nothing,
    // so only take that when asked for by name (SDL_VIDEODRIVER), as the benchmarks do.
    const char* driver = SDL_GetCurrentVideoDriver();
    const std::string chosen = driver ? driver : "";
    if (!SDL_getenv("SDL_VIDEODRIVER") && (chosen == "offscreen" || chosen == "dummy" || chosen == "evdev")) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        ownsVideo_ = false;
        std::string why = "no X11 or Wayland display";
        if (SDL_VideoInit("x11") != 0) why = SDL_GetError();
        SDL_VideoQuit();
        error = "no display available (" + why + "); try --headless";
        return false;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);

    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (s.hidden) flags |= SDL_WINDOW_HIDDEN;
    if (s.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    title_ = s.title;
    window_ = SDL_CreateWindow(title_.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               s.width > 0 ? s.width : 1280, s.height > 0 ? s.height : 720, flags);
    if (!window_) {
        error = std::string("cannot open a window (") + SDL_GetError() + ")";
        close();
        return false;
    }
    fullscreen_ = s.fullscreen;
    context_ = SDL_GL_CreateContext(window_);
    if (!context_) {
        // Say what the driver does offer: a plain context tells its version.
        const std::string why = SDL_GetError();
        std::string found = "no OpenGL context at all";
        SDL_GL_ResetAttributes();
        if (SDL_GLContext plain = SDL_GL_CreateContext(window_)) {
            using GetStringFn = const GLubyte* (*)(GLenum);
            auto getString = reinterpret_cast<GetStringFn>(SDL_GL_GetProcAddress("glGetString"));
            const GLubyte* v = getString ? getString(GL_VERSION) : nullptr;
            if (v) found = "OpenGL " + std::string(reinterpret_cast<const char*>(v));
            SDL_GL_DeleteContext(plain);
        }
        error = "OpenGL 3.3 core is needed; found " + found + " (" + why + ")";
        close();
        return false;
    }
    SDL_GL_MakeCurrent(window_, static_cast<SDL_GLContext>(context_));
    std::string loadError;
    const bool ok = gl::load(loadError);
    if (gl::GetString) {
        auto str = [](GLenum e) {
            const GLubyte* v = gl::GetString(e);
            return v ? std::string(reinterpret_cast<const char*>(v)) : std::string("unknown");
        };
        glVersion_ = str(GL_VERSION);
        glRenderer_ = str(GL_RENDERER);
    }
    if (!ok || gl::contextVersion() < 33) {
        error = "OpenGL 3.3 is needed; found " + (glVersion_.empty() ? std::string("none") : glVersion_) +
                (glRenderer_.empty() ? "" : " on " + glRenderer_) + (ok ? "" : " (" + loadError + ")");
        close();
        return false;
    }
    // Some drivers refuse vsync; frame pacing covers for it.
    vsync_ = s.vsync && SDL_GL_SetSwapInterval(1) == 0;
    if (!s.vsync) SDL_GL_SetSwapInterval(0);
    return true;
}

}  // namespace pw
