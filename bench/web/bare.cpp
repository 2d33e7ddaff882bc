// The benchmark's bare page: an SDL2 canvas with a WebGL2 context, cleared and presented each
// frame, built with the game's toolchain and flags. What any SDL2 + WebGL2 page costs to load.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <GLES3/gl3.h>
#include <SDL.h>

#include <cstdio>

namespace {

SDL_Window* window = nullptr;
bool shown = false;

void frame() {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window, &w, &h);
    glViewport(0, 0, w, h);
    glClearColor(0.2f, 0.45f, 0.3f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    SDL_GL_SwapWindow(window);
    if (!shown) {
        shown = true;
        std::printf("first frame %dx%d at %.1f ms\n", w, h, emscripten_get_now());
    }
}

}  // namespace

int main() {
    SDL_Init(SDL_INIT_VIDEO);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    window = SDL_CreateWindow("bare", 0, 0, 1280, 720, SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window || !SDL_GL_CreateContext(window)) {
        std::printf("no WebGL2\n");
        return 1;
    }
    emscripten_set_main_loop(frame, 0, 0);
    return 0;
}
