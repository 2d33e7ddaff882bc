#include "app/window_driver.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <SDL.h>

#include "app/session.h"
#include "content/clips.h"
#include "game/dictionary.h"
#include "game/globals.h"
#include "platform/audio/audio_out.h"
#include "platform/render/gl.h"
#include "platform/window/input_map.h"
#include "platform/render/program_cache.h"
#include "platform/render/scene_renderer.h"
#include "platform/render/screenshot.h"
#include "platform/audio/speech.h"
#include "platform/text/text.h"
#include "platform/window/thread_policy.h"
#include "platform/render/ui_renderer.h"
#include "platform/window/window.h"

namespace pw {

namespace {

double monotonicSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// Frame figures for the benchmark, written when PW_FRAME_REPORT names a file: when the first
// frame was on screen, and the work of a steady frame (without the wait that paces it), from
// PW_FRAME_REPORT_AFTER seconds of game time on (after the first 30 frames at least).
struct FrameReport {
    const char* file = std::getenv("PW_FRAME_REPORT");
    const double after = std::getenv("PW_FRAME_REPORT_AFTER") ? std::atof(std::getenv("PW_FRAME_REPORT_AFTER")) : 0.0;
    double firstFrameAt = 0.0;
    double steadySeconds = 0.0;
    double stepSeconds = 0.0, drawSeconds = 0.0;
    std::vector<double> steadyTimes;
    int frames = 0, steadyFrames = 0;
    void swapped() {
        if (file && firstFrameAt == 0.0) firstFrameAt = monotonicSeconds();
    }
    void frame(double seconds, double step, double draw, double gameTime) {
        if (!file) return;
        if (++frames > 30 && gameTime >= after) {
            steadySeconds += seconds;
            steadyTimes.push_back(seconds);
            stepSeconds += step;
            drawSeconds += draw;
            ++steadyFrames;
        }
    }
    void write() {
        if (!file) return;
        if (FILE* f = std::fopen(file, "w")) {
            const double per = steadyFrames ? 1000.0 / steadyFrames : 0.0;
            double median = 0.0;
            if (!steadyTimes.empty()) {
                std::nth_element(steadyTimes.begin(), steadyTimes.begin() + std::ptrdiff_t(steadyTimes.size() / 2),
                                 steadyTimes.end());
                median = steadyTimes[steadyTimes.size() / 2];
            }
            std::fprintf(f,
                         "first_frame_at %.6f\nframe_ms %.4f\nmedian_frame_ms %.4f\nstep_ms %.4f\ndraw_ms %.4f\n"
                         "frames %d\n",
                         firstFrameAt, steadySeconds * per, median * 1000.0, stepSeconds * per, drawSeconds * per, frames);
            std::fclose(f);
        }
    }
};

// SIGINT or SIGTERM: the run ends between frames as a quit does, with 128 + the signal as
// its exit code, like the headless game. Any thread may take the signal; the flag is atomic.
std::atomic<int> stopSignal{0};
static_assert(std::atomic<int>::is_always_lock_free);

extern "C" void onWindowStopSignal(int sig) { stopSignal.store(sig); }

// Set before the window opens: the window library puts its own handlers only where none is.
void catchStopSignals() {
    struct sigaction sa {};
    sa.sa_handler = onWindowStopSignal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
}

std::string titleFor(int level) { return "Pond Words \xE2\x80\x94 level " + std::to_string(level); }

}  // namespace

int runWindowed(const Options& opts) {
    // The environment is set here, before any other thread starts: the threads below read it
    // (fontconfig, the speech library), and setting it while one reads it can crash that one.
    KeptCpu keptCpu;
    Window::prepareEnvironment(keptCpu.shadingThreads());
    catchStopSignals();

    // The scene builder asks for its sounds while the scene loads: they are read from the
    // last run's cache (or made, on a thread of their own) while the window opens.
    auto clips = std::async(std::launch::async,
                            [] { return makePreparedClipProvider(sceneClipRequest(), defaultClipCacheDir()); });

    // Fontconfig and the fonts take milliseconds to start: they are found and opened while the
    // window opens. The shaper is this thread's once the result is taken.
    TextShaper text;
    auto textOpened = std::async(std::launch::async, [&text] {
        std::string message;
        const bool ok = text.open(message);
        return std::make_pair(ok, message);
    });

    // The game needs no window: it starts, and takes its first step, while the window opens.
    // What it says waits until the window is open: a window that fails gets one line.
    Session session(opts);
    std::string sessionError;
    session.runtime().log().hold();
    std::vector<std::string> heldSayings;
    const auto sayNow = session.say;
    session.say = [&heldSayings](const std::string& line) { heldSayings.push_back(line); };
    auto started = std::async(std::launch::async, [&] {
        setClipProvider(clips.get());
        if (!session.start(sessionError)) return std::optional<bool>();
        return std::optional<bool>(session.step(1.0 / 60.0));
    });

    auto water = std::async(std::launch::async, &SceneRenderer::makeWaterFrames);

    WindowSettings ws;
    ws.fullscreen = opts.fullscreen && !opts.windowed;
    ws.title = titleFor(1);
    // A phone's screen: its logical size at its pixel ratio.
    const double sizeRatio = opts.pixelRatio > 0.0 ? opts.pixelRatio : 1.0;
    if (opts.width > 0) ws.width = int(std::lround(opts.width * sizeRatio));
    if (opts.height > 0) ws.height = int(std::lround(opts.height * sizeRatio));
    Window window;
    std::string error;
    bool opened = false;
    {
        // The software renderer starts its shading threads with the context. This thread keeps
        // working while they shade (the next step, the next picture's preparation); woken on its
        // CPU, one of them would take it until the whole batch is shaded, and the frame would
        // wait for this thread. As batch work they wait for a free CPU instead.
        BatchThreadsScope batch;
        keptCpu.startingOthers();
        opened = window.open(ws, error);
    }
    // The shading threads are started, off the kept CPU; this thread stays on it while they are
    // the software renderer's. A hardware driver's threads need no room made for them.
    const bool holdCpu = opened && gl::isSoftwareRenderer(window.glRenderer());
    keptCpu.holdThisThread(holdCpu);
    started.wait();
    session.runtime().log().release(opened);
    session.say = sayNow;
    if (!opened) {
        session.runtime().log().silence();
        std::fprintf(stderr, "pondwords: %s\n", error.c_str());
        return 1;
    }
    if (sayNow)
        for (const std::string& line : heldSayings) sayNow(line);

    // Linked programs from the last run, in the game's cache folder beside the clips.
    const std::string cacheDir = defaultClipCacheDir();
    ProgramCache programs(cacheDir.empty() ? std::string() : cacheDir + "/programs");
    SceneRenderer scene;
    UiRenderer ui;
    if (!scene.init(&text, error, [&water] { return water.get(); }, &programs) || !ui.init(&text, error, &programs)) {
        std::fprintf(stderr, "pondwords: cannot draw: %s\n", error.c_str());
        return 1;
    }
    // What the player should know about the fonts and the voice goes to stderr, and also into
    // the log when that is a file of its own.
    auto warn = [&](const std::string& line, bool onStderr) {
        if (onStderr) std::fprintf(stderr, "pondwords: %s\n", line.c_str());
        if (!opts.logFile.empty()) session.runtime().log(line);
    };
    // The renderers keep the shaper but draw no text before the first picture is prepared.
    // A game that cannot show its letters does not start.
    if (const auto [textOk, textMessage] = textOpened.get(); !textOk) {
        std::fprintf(stderr, "pondwords: cannot show text: %s\n", textMessage.c_str());
        return 1;
    } else if (!textMessage.empty()) {
        warn(textMessage, true);
    }

    const std::optional<bool> firstStep = started.get();
    if (!firstStep) {
        std::fprintf(stderr, "pondwords: %s\n", sessionError.c_str());
        return 2;
    }
    Runtime& rt = session.runtime();
    // The words are shown as well as spoken, so the game plays on without a voice; the speech
    // library has already said so on stderr.
    if (const std::string speech = speechProblem(); !speech.empty()) warn(speech, false);

    // Opened once the first picture is up: nothing sounds before it, and opening the device
    // takes milliseconds the start-up need not wait for. Until then the mixer is given nothing.
    AudioOutput audio;
    bool audioOpened = false;
    auto openAudio = [&] {
        audioOpened = true;
        std::string audioMessage;
        // The device's thread takes this thread's CPUs: all of them, not the kept one alone.
        keptCpu.holdThisThread(false);
        audio.open(audioMessage);
        keptCpu.holdThisThread(holdCpu);
        if (!audioMessage.empty()) std::fprintf(stderr, "pondwords: %s\n", audioMessage.c_str());
    };

    InputMapper input;
    FrameReport report;
    const double shotAt = opts.at.value_or(0.0);
    bool shotTaken = opts.screenshotFile.empty();
    bool minimised = false;
    bool running = *firstStep;
    auto lastStep = std::chrono::steady_clock::now();
    bool shownOnce = false;
    double stepSeconds = 0.0;

    // The interface lays itself out in the window's logical pixels; --size @R stands for a
    // phone's pixel ratio on a desktop whose own is 1.
    auto followScreen = [&] {
        const glm::vec2 win(window.windowSize()), px(window.drawableSize());
        if (!(win.x > 0.0f && win.y > 0.0f && px.x > 0.0f)) return;
        const float shown = opts.pixelRatio > 0.0 ? float(opts.pixelRatio) : 1.0f;
        rt.ui().setScreen({win / shown, px.x / win.x * shown});
    };
    followScreen();
    // What the next picture shows, worked out while the renderer may still draw this one.
    auto prepare = [&] {
        const glm::ivec2 size = window.drawableSize();
        if (!running || minimised || size.x <= 0 || size.y <= 0) return;
        scene.prepare(rt, size);
        ui.setPointer(input.hovered(), input.pressed());
        ui.prepare(rt, size);
    };
    // What a step changes outside the game: the sounds playing and the window's title.
    auto afterStep = [&] {
        audio.update(rt.audio());
        if (Globals* g = Globals::instance.get()) window.setTitle(titleFor(g->curWordOrder));
    };
    // Input, then one step of the game.
    auto advance = [&] {
        SDL_Event e;
        const glm::vec2 windowSize(window.windowSize()), drawable(window.drawableSize());
        if (stopSignal.load() != 0) running = false;
        while (SDL_PollEvent(&e)) {
            if (e.type == SDL_QUIT) {
                running = false;
            } else if (e.type == SDL_WINDOWEVENT) {
                switch (e.window.event) {
                    case SDL_WINDOWEVENT_FOCUS_LOST:
                        audio.setMuted(true);
                        input.releaseAll(rt);
                        break;
                    case SDL_WINDOWEVENT_FOCUS_GAINED: audio.setMuted(false); break;
                    case SDL_WINDOWEVENT_MINIMIZED: minimised = true; break;
                    case SDL_WINDOWEVENT_RESTORED:
                    case SDL_WINDOWEVENT_SHOWN: minimised = false; break;
                    case SDL_WINDOWEVENT_CLOSE: running = false; break;
                    default: break;
                }
            } else {
                switch (input.handle(e, rt, windowSize, drawable)) {
                    case InputMapper::Command::ToggleFullscreen: window.toggleFullscreen(); break;
                    case InputMapper::Command::None: break;
                }
            }
        }
        if (!running) return;
        followScreen();
        // The real time since the last step; the engine caps what it takes of it.
        const auto stepStart = std::chrono::steady_clock::now();
        const double dt = std::chrono::duration<double>(stepStart - lastStep).count();
        lastStep = stepStart;
        input.beforeFrame(rt);
        if (!session.step(dt)) running = false;
        afterStep();
        stepSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - stepStart).count();
        prepare();
    };

    // The first step was taken while the window opened.
    afterStep();
    lastStep = std::chrono::steady_clock::now();
    prepare();
    while (running && stopSignal.load() == 0) {
        const auto frameStart = std::chrono::steady_clock::now();
        const glm::ivec2 size = window.drawableSize();
        const bool drawn = !minimised && size.x > 0 && size.y > 0;
        if (drawn) {
            scene.render(rt, size);
            ui.setPointer(input.hovered(), input.pressed());
            ui.render(rt, size);
            if (!shotTaken && rt.time().unscaledTime >= shotAt) {
                shotTaken = true;
                std::string shotError;
                if (!saveScreenshot(opts.screenshotFile, size.x, size.y, shotError))
                    std::fprintf(stderr, "pondwords: %s\n", shotError.c_str());
            }
            gl::Flush();
        }
        const double gameTime = rt.time().unscaledTime;
        // The renderer's threads draw this frame while the game takes its next step and
        // prepares the next picture; the first frame is shown at once.
        const bool showNow = drawn && !shownOnce;
        if (showNow) {
            window.swap();
            report.swapped();
            shownOnce = true;
        }
        if (!audioOpened) openAudio();
        advance();
        if (drawn && !showNow) {
            window.swap();
            report.swapped();
        }

        // Hold the frame rate the game asked for; vsync may already do it.
        const int fps = rt.time().targetFrameRate > 0 ? rt.time().targetFrameRate : 60;
        const auto target = std::chrono::duration<double>(1.0 / fps);
        const auto spent = std::chrono::steady_clock::now() - frameStart;
        report.frame(std::chrono::duration<double>(spent).count(), stepSeconds,
                     std::chrono::duration<double>(spent).count() - stepSeconds, gameTime);
        if (minimised || spent < target) {
            const double waitMs = minimised ? 50.0 : std::chrono::duration<double, std::milli>(target - spent).count();
            SDL_Delay(Uint32(waitMs));
        }
    }
    if (!shotTaken)
        std::fprintf(stderr, "pondwords: the run ended before %.2f s; no screenshot written\n", shotAt);
    audio.close();
    report.write();
    const int code = session.finish();
    const int sig = stopSignal.load();
    return sig != 0 ? 128 + sig : code;
}

}  // namespace pw
