#pragma once
// The game window: SDL2 with an OpenGL 3.3 core context.
#include <string>

#include <glm/glm.hpp>

struct SDL_Window;

namespace pw {

struct WindowSettings {
    int width = 1280;
    int height = 720;
    bool fullscreen = false;
    bool vsync = true;
    bool hidden = false;  // measurements that need no visible window
    std::string title = "Pond Words";
};

class Window {
public:
    Window() = default;
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // What the window needs in the environment, set where missing; shadingThreads > 0 asks
    // the software renderer for that many threads unless the user chose a number. Setting the
    // environment is unsafe while another thread reads it: a program that starts threads
    // before open() calls this first, before any of them (open() calls it too).
    static void prepareEnvironment(int shadingThreads = 0);
    // One line in error on failure: no display, or no OpenGL 3.3.
    bool open(const WindowSettings& s, std::string& error);
    void close();
    bool isOpen() const { return window_ != nullptr; }

    void setTitle(const std::string& title);
    void toggleFullscreen();
    bool fullscreen() const { return fullscreen_; }
    void swap();

    glm::ivec2 windowSize() const;    // in screen coordinates (events use these)
    glm::ivec2 drawableSize() const;  // in pixels (high-DPI aware)
    bool vsyncOn() const { return vsync_; }
    const std::string& glVersion() const { return glVersion_; }
    const std::string& glRenderer() const { return glRenderer_; }
    SDL_Window* handle() const { return window_; }

private:
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    bool fullscreen_ = false;
    bool vsync_ = false;
    bool ownsVideo_ = false;
    std::string title_;
    std::string glVersion_, glRenderer_;
};

}  // namespace pw
