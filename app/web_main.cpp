// pondwords in the browser page: the desktop window's session, renderers, mixer and input,
// driven by the browser's frames (emscripten_set_main_loop) rather than a loop of its own.
// What runs on threads on the desktop (the clips, the fonts, the water) is done here at load,
// before the first frame; progress lives in IndexedDB, synced before it is read and after
// every change.
#include <emscripten.h>
#include <emscripten/heap.h>
#include <emscripten/html5.h>

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/canvas_ratio.h"
#include "app/options.h"
#include "app/session.h"
#include "app/state_dump.h"
#include "content/clips.h"
#include "game/globals.h"
#include "platform/audio/audio_out.h"
#include "platform/render/gl.h"
#include "platform/window/input_map.h"
#include "platform/render/scene_renderer.h"
#include "platform/text/text.h"
#include "platform/render/ui_renderer.h"
#include "platform/audio/packed_clips_web.h"
#include "platform/window/window.h"
#include "ui/ui_manager.h"

// ---- the page's side ----

// web/canvas_ratio.js: the screen's own pixels a CSS pixel, and the canvas's at most `cap` from
// now on.
extern "C" double pw_device_ratio();
extern "C" void pw_cap_canvas_ratio(double cap);

// A value of the page's address (?name=value), or null; the caller frees it.
EM_JS(char*, pw_page_query, (const char* name), {
    var v = new URLSearchParams(location.search).get(UTF8ToString(name));
    if (v === null) return 0;
    var n = lengthBytesUTF8(v) + 1;
    var p = _malloc(n);
    stringToUTF8(v, p, n);
    return p;
});

// One line the player should see, over the game (the page shows it; the console has it too).
EM_JS(void, pw_page_notice, (const char* text), {
    var t = UTF8ToString(text);
    if (typeof pondNotice === 'function') pondNotice(t);
});

// The game cannot run: the page says so in words instead of a black canvas.
EM_JS(void, pw_page_fatal, (const char* text), {
    var t = UTF8ToString(text);
    if (typeof pondFatal === 'function') pondFatal(t);
});

// The game draws the tap prompt itself from its first frame on: the page's own words give way
// and a tap is taken (it starts play once the game is ready).
EM_JS(void, pw_page_asking, (), {
    if (typeof pondAsking === 'function') pondAsking();
});

// Everything is loaded and the pond is drawn behind the prompt.
EM_JS(void, pw_page_ready, (), {
    if (typeof pondReady === 'function') pondReady();
});

// The first tap: sound may start from it (browsers keep audio suspended until then).
EM_JS(int, pw_page_tapped, (), { return Module.pondTapped ? 1 : 0; });
// Whether the page was hidden since the last time this was asked.
EM_JS(int, pw_page_was_hidden, (), {
    var was = Module.pondWasHidden ? 1 : 0;
    Module.pondWasHidden = false;
    return was;
});

// IndexedDB under `dir`: read into the file system once, before the settings are opened.
// Blocked or missing storage (a private window, a browser that refuses it) leaves `dir` a
// plain folder in memory: the game plays, and progress lasts this visit only.
// One page of the game at a time owns the stored progress, as one copy owns the desktop's
// folder: it holds a lock for as long as it lives (the browser drops it when the page goes).
// Another tab or the installed app meanwhile reads the progress but never writes it back,
// which would undo the first's.
EM_JS(void, pw_storage_open, (const char* dir), {
    var path = UTF8ToString(dir);
    var st = Module.pondStorage = {state: 0, problem: "", mounted: false, busy: false, again: false, warned: false,
                                   elsewhere: false};
    try { FS.mkdir(path); } catch (e) {}
    var failed = function (why) {
        if (st.mounted) { try { FS.unmount(path); } catch (e) {} st.mounted = false; }
        st.problem = String(why && why.message ? why.message : why);
        st.state = 2;
    };
    var read = function () {
        try {
            if (typeof indexedDB === 'undefined' || !indexedDB) throw new Error('this browser gives no IndexedDB');
            FS.mount(IDBFS, {}, path);
            st.mounted = true;
            FS.syncfs(true, function (err) { if (err) failed(err); else st.state = 1; });
        } catch (e) {
            failed(e);
        }
    };
    var locks = typeof navigator !== 'undefined' && navigator.locks && navigator.locks.request ? navigator.locks : null;
    if (!locks) { read(); return; }  // no locks to be had: as before, unguarded
    try {
        locks.request('pondwords-progress', {ifAvailable: true}, function (lock) {
            if (!lock) st.elsewhere = true;
            read();
            // Held until the page goes.
            return lock ? new Promise(function () {}) : undefined;
        }).catch(function () { if (st.state === 0 && !st.mounted) read(); });
    } catch (e) {
        read();
    }
});

// 1 when another page of the game owns the stored progress: this one plays without saving.
EM_JS(int, pw_storage_elsewhere, (), { return Module.pondStorage && Module.pondStorage.elsewhere ? 1 : 0; });

// 0 while reading, 1 ready, 2 unavailable.
EM_JS(int, pw_storage_state, (), { return Module.pondStorage ? Module.pondStorage.state : 2; });

EM_JS(char*, pw_storage_problem, (), {
    var t = Module.pondStorage ? Module.pondStorage.problem : "";
    var n = lengthBytesUTF8(t) + 1;
    var p = _malloc(n);
    stringToUTF8(t, p, n);
    return p;
});

// Writes the folder's changes to IndexedDB; one sync at a time, another after it when asked
// meanwhile. A failure (storage full, taken away) is said once; play goes on.
EM_JS(void, pw_storage_save, (), {
    var st = Module.pondStorage;
    if (!st || !st.mounted || st.elsewhere) return;
    if (st.busy) { st.again = true; return; }
    st.busy = true;
    var done = function (err) {
        st.busy = false;
        if (err && !st.warned) {
            st.warned = true;
            var line = 'could not save progress: ' + (err.message || err) + '; play goes on without saving';
            console.error('pondwords: ' + line);
            if (typeof pondNotice === 'function') pondNotice(line);
        }
        if (st.again) { st.again = false; FS.syncfs(false, done); st.busy = true; }
    };
    FS.syncfs(false, done);
});

namespace pw {

namespace {

constexpr const char* kSaveDir = "/save";             // IndexedDB, through IDBFS
constexpr const char* kFontDir = "/fonts";            // the data package
constexpr const char* kClipPack = "/data/clips.pack";  // made at build time by the native espeak-ng

std::optional<std::string> query(const char* name) {
    char* v = pw_page_query(name);
    if (!v) return std::nullopt;
    std::string s = v;
    std::free(v);
    return s;
}

std::string titleFor(int level) { return "Pond Words \xE2\x80\x94 level " + std::to_string(level); }

// Browsers follow a touch with mouse events of their own for pages that do not take the
// touch; SDL's own copies carry SDL_TOUCH_MOUSEID and the input mapper drops those. A
// finger is one pointer, once: mouse events while a finger is down, or just after, go.
class TouchMouseFilter {
public:
    bool drop(const SDL_Event& e, double nowMs) {
        switch (e.type) {
            case SDL_FINGERDOWN: ++fingers_; break;
            case SDL_FINGERUP:
                if (fingers_ > 0) --fingers_;
                lastFingerMs_ = nowMs;
                break;
            case SDL_MOUSEMOTION:
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
            case SDL_MOUSEWHEEL: return fingers_ > 0 || nowMs - lastFingerMs_ < kAfterMs;
            default: break;
        }
        return false;
    }

private:
    static constexpr double kAfterMs = 800.0;
    int fingers_ = 0;
    double lastFingerMs_ = -1e9;
};

// The shaper joins Arabic letters: three behs joined are much narrower than three apart.
// Said once at start, so that a test (or a person at the console) sees shaping works here.
void reportShaping(TextShaper& text) {
    const TextBitmap joined = text.render("\xD8\xA8\xD8\xA8\xD8\xA8", 48);
    const TextBitmap one = text.render("\xD8\xA8", 48);
    std::printf("text: arabic font %s, three joined letters %d px wide, apart %d px\n",
                text.hasArabicFont() ? "found" : "missing", joined.width, one.width * 3);
}

// The page's tap prompt as the game draws it: the page's words and sizes (34 and 20 CSS px,
// 14 between), over the page's veil.
std::vector<UiRenderer::Line> promptLines(float pixelRatio) {
    return {{"\xD8\xA7\xD8\xB6\xD8\xBA\xD8\xB7 \xD9\x84\xD9\x84\xD8\xA8\xD8\xAF\xD8\xA1", 34.0f * pixelRatio,
             glm::vec4(1.0f), 14.0f * pixelRatio},
            {"Tap to start", 20.0f * pixelRatio, glm::vec4(1.0f, 1.0f, 1.0f, 0.85f), 0.0f}};
}
constexpr glm::vec4 kPromptVeil{20 / 255.0f, 45 / 255.0f, 32 / 255.0f, 0.82f};
constexpr glm::vec3 kPageColour{29 / 255.0f, 59 / 255.0f, 44 / 255.0f};

// Where the start-up's time goes, said with the first frame: ms since the page's navigation.
struct StartTimes {
    std::string line;
    double last = 0.0;
    void mark(const char* what) {
        const double now = emscripten_get_now();
        char part[64];
        std::snprintf(part, sizeof part, "%s%s %.0f", line.empty() ? "" : ", ", what, now - (last > 0 ? last : 0));
        line += part;
        last = now;
    }
};

struct WebGame {
    StartTimes times;
    Options options;
    std::unique_ptr<Session> session;
    Window window;
    TextShaper text{[] { return FontFiles{std::string(kFontDir) + "/latin.ttf", std::string(kFontDir) + "/arabic.ttf"}; }};
    SceneRenderer scene;
    UiRenderer ui;
    AudioOutput audio;
    InputMapper input;
    TouchMouseFilter touchMouse;
    std::shared_ptr<PackedClipProvider> clips;

    // The start-up, a piece a frame with the prompt on screen: the prompt alone first, then
    // the scene's renderer and the clips, then (once the stored progress is read) the play
    // scene, whose first picture goes behind the prompt.
    enum class Stage { Prompt, Renderer, Scene, Started };
    Stage stage = Stage::Prompt;
    bool running = true;
    bool tapped = false;
    bool shownOnce = false;
    double lastStepMs = 0.0;
    std::map<std::string, int32_t> saved;  // the stored settings as last synced

    void fail(const std::string& line) {
        std::fprintf(stderr, "pondwords: %s\n", line.c_str());
        pw_page_fatal(line.c_str());
        running = false;
        emscripten_cancel_main_loop();
    }

    // Once the stored progress has been read (or found unavailable).
    bool start() {
        if (pw_storage_state() == 2) {
            char* why = pw_storage_problem();
            const std::string line = std::string("progress cannot be saved in this browser (") + why +
                                     "); play goes on without saving";
            std::free(why);
            std::fprintf(stderr, "pondwords: %s\n", line.c_str());
            pw_page_notice(line.c_str());
        }
        times.mark("storage");
        options.progressOwnedElsewhere = pw_storage_elsewhere() != 0;
        session = std::make_unique<Session>(options);
        std::string error;
        if (!session->start(error)) {
            fail(error.rfind("script:", 0) == 0 ? error : "cannot start: " + error);
            return false;
        }
        Runtime& rt = session->runtime();
        saved = rt.settings().all();
        // Starting may have moved a damaged entry aside: keep that in IndexedDB too.
        pw_storage_save();
        times.mark("scene");
        if (!session->step(1.0 / 60.0)) running = false;
        afterStep();
        times.mark("first step");
        return true;
    }

    void afterStep() {
        Runtime& rt = session->runtime();
        // As on the desktop, the mixer is given nothing before the first picture is up: the
        // sounds of the first step are made after it.
        if (shownOnce) audio.update(rt.audio());
        if (Globals* g = Globals::instance.get()) window.setTitle(titleFor(g->curWordOrder));
        // Written through on every change, like the desktop's file; synced to IndexedDB here.
        auto now = rt.settings().all();
        if (now != saved) {
            saved = std::move(now);
            pw_storage_save();
        }
    }

    void events(Runtime& rt) {
        SDL_Event e;
        const glm::vec2 windowSize(window.windowSize()), drawable(window.drawableSize());
        const double nowMs = emscripten_get_now();
        while (SDL_PollEvent(&e)) {
            if (touchMouse.drop(e, nowMs)) continue;
            if (e.type == SDL_WINDOWEVENT) {
                switch (e.window.event) {
                    case SDL_WINDOWEVENT_FOCUS_LOST:
                        audio.setMuted(true);
                        input.releaseAll(rt);
                        break;
                    case SDL_WINDOWEVENT_FOCUS_GAINED: audio.setMuted(false); break;
                    default: break;
                }
            } else {
                switch (input.handle(e, rt, windowSize, drawable)) {
                    case InputMapper::Command::ToggleFullscreen: window.toggleFullscreen(); break;
                    case InputMapper::Command::None: break;
                }
            }
        }
    }

    // With ?timing in the address: every 300 frames, what the game's own part of a frame took
    // (the step, the preparation and handing the drawing to the browser), for the benchmark.
    bool timing = false;
    CanvasRatio canvasRatio{pw_device_ratio()};
    double lastFrameStart = 0.0;
    double workMs = 0.0, stepMs = 0.0, partMs[4] = {0, 0, 0, 0};
    int timedFrames = 0;

    void frame() {
        if (!running) return;
        const double frameStart = emscripten_get_now();
        // Frames in play too slow for the pixels: fewer of them from the next frame on.
        if (pw_page_was_hidden()) canvasRatio.restart();
        if (stage == Stage::Started && tapped && lastFrameStart > 0.0 &&
            canvasRatio.frame(frameStart - lastFrameStart)) {
            pw_cap_canvas_ratio(canvasRatio.ratio());
            std::printf("canvas: frames in play took %.1f ms each, so %.2f pixels a CSS pixel from now on\n",
                        canvasRatio.judgedMs(), canvasRatio.ratio());
            std::fflush(stdout);
        }
        lastFrameStart = frameStart;
        frameBody();
        if (timing && stage == Stage::Started && tapped) {
            workMs += emscripten_get_now() - frameStart;
            if (++timedFrames == 300) {
                std::printf("frame work %.2f ms, of which the step %.2f ms, preparing the scene %.2f, the interface "
                            "%.2f, drawing the scene %.2f, the interface %.2f (mean of 300)\n",
                            workMs / 300, stepMs / 300, partMs[0] / 300, partMs[1] / 300, partMs[2] / 300, partMs[3] / 300);
                workMs = stepMs = 0.0;
                for (double& p : partMs) p = 0.0;
                timedFrames = 0;
            }
        }
    }

    float pixelRatio() const {
        const glm::vec2 css(window.windowSize()), px(window.drawableSize());
        return css.x > 0.0f && px.x > 0.0f ? px.x / css.x : 1.0f;
    }

    // The next piece of the start-up; true once the game has started.
    bool startUp() {
        switch (stage) {
            case Stage::Prompt: {
                // The first frame: the prompt on the page's colour seen through its veil.
                const glm::ivec2 size = window.drawableSize();
                const glm::vec3 c = glm::mix(kPageColour, glm::vec3(kPromptVeil), kPromptVeil.a);
                gl::Viewport(0, 0, size.x, size.y);
                gl::ClearColor(c.r, c.g, c.b, 1.0f);
                gl::Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
                ui.renderLines(promptLines(pixelRatio()), glm::vec4(0.0f), size);
                window.swap();
                times.mark("prompt");
                std::printf("first frame %dx%d at %.1f ms, pixel ratio %.3f (the device's %.3f): the tap prompt\n",
                            size.x, size.y, emscripten_get_now(), emscripten_get_device_pixel_ratio(),
                            pw_device_ratio());
                std::printf("start-up, ms: %s\n", times.line.c_str());
                times.line.clear();
                std::fflush(stdout);
                pw_page_asking();
                stage = Stage::Renderer;
                return false;
            }
            case Stage::Renderer: {
                // The canvas keeps the prompt while nothing new is drawn.
                std::string error;
                if (!scene.init(&text, error)) {
                    fail("cannot draw: " + error);
                    return false;
                }
                times.mark("renderer");
                std::string clipProblem;
                clips = std::make_shared<PackedClipProvider>(kClipPack, girlVoiceLines(), clipProblem);
                setClipProvider(clips);
                if (!clipProblem.empty()) std::fprintf(stderr, "pondwords: %s\n", clipProblem.c_str());
                times.mark("clips");
                stage = Stage::Scene;
                return false;
            }
            case Stage::Scene:
                if (pw_storage_state() == 0) return false;
                if (!start()) return false;
                stage = Stage::Started;
                lastStepMs = emscripten_get_now();
                return true;
            case Stage::Started: return true;
        }
        return true;
    }

    void frameBody() {
        if (stage != Stage::Started && !startUp()) return;
        Runtime& rt = session->runtime();
        // The interface lays itself out in CSS pixels, again each frame: a phone turned or a
        // window resized shows at once.
        {
            const glm::vec2 css(window.windowSize()), px(window.drawableSize());
            if (css.x > 0.0f && css.y > 0.0f && px.x > 0.0f) rt.ui().setScreen({css, px.x / css.x});
        }
        if (!tapped && pw_page_tapped()) {
            tapped = true;
            std::printf("tapped: sound on, play starts\n");
            lastStepMs = emscripten_get_now();
        }
        if (tapped) {
            events(rt);
            const double now = emscripten_get_now();
            const double dt = (now - lastStepMs) / 1000.0;
            lastStepMs = now;
            input.beforeFrame(rt);
            if (!session->step(dt)) running = false;
            afterStep();
            stepMs += emscripten_get_now() - now;
        } else {
            // Until the first tap the game stands still behind the page's prompt; events
            // waiting meanwhile are not kept for later.
            SDL_Event e;
            while (SDL_PollEvent(&e)) {
            }
        }
        const glm::ivec2 size = window.drawableSize();
        if (size.x > 0 && size.y > 0) {
            double t = emscripten_get_now();
            auto lap = [&](double& into) {
                const double now = emscripten_get_now();
                into += now - t;
                t = now;
            };
            scene.prepare(rt, size);
            lap(partMs[0]);
            ui.setPointer(input.hovered(), input.pressed());
            ui.prepare(rt, size);
            lap(partMs[1]);
            scene.render(rt, size);
            lap(partMs[2]);
            ui.render(rt, size);
            // Until the first tap the game stands still behind the prompt.
            if (!tapped) ui.renderLines(promptLines(pixelRatio()), kPromptVeil, size);
            window.swap();
            lap(partMs[3]);
            if (!shownOnce) {
                shownOnce = true;
                times.mark("drawing");
                std::printf("pond drawn at %.1f ms\n", emscripten_get_now());
                std::printf("start-up after the first frame, ms: %s\n", times.line.c_str());
                reportShaping(text);
                std::fflush(stdout);
                pw_page_ready();
            }
        }
        // The clips not made yet, one a frame once the game is on screen: the first play of a
        // sound then costs nothing.
        if (shownOnce && clips) clips->makeNext();
        if (!running) end();
    }

    void end() {
        const int code = session->finish();
        audio.close();
        std::printf("run ended: %s (code %d)\n",
                    session->endReason().empty() ? "stopped" : session->endReason().c_str(), code);
        std::fflush(stdout);
        pw_storage_save();
        emscripten_cancel_main_loop();
    }
};

WebGame* g_game = nullptr;

void frameOf(void* game) { static_cast<WebGame*>(game)->frame(); }


}  // namespace

}  // namespace pw

extern "C" {

// The game's state as JSON, for tests in the page; the caller frees it.
EMSCRIPTEN_KEEPALIVE char* pw_state_json() {
    if (!pw::g_game || !pw::g_game->session) return nullptr;
    const std::string s = pw::captureState(pw::g_game->session->runtime()).dump();
    char* out = static_cast<char*>(std::malloc(s.size() + 1));
    std::copy(s.c_str(), s.c_str() + s.size() + 1, out);
    return out;
}

// The wasm memory's size in bytes; it only grows, so this is also its peak.
EMSCRIPTEN_KEEPALIVE double pw_memory_bytes() { return double(emscripten_get_heap_size()); }

// Where an element is on the page, in CSS pixels from the top left: "x y w h", or empty
// when it is not shown. `what`: "start", "level N", or a scene object's name.
EMSCRIPTEN_KEEPALIVE char* pw_where(const char* what) {
    std::string out;
    if (pw::g_game && pw::g_game->session && what) {
        pw::WebGame& game = *pw::g_game;
        pw::Runtime& rt = game.session->runtime();
        const std::string name = what;
        const pw::SceneObject* target = nullptr;
        pw::Globals* g = pw::Globals::instance.get();
        if (name == "start" && g && g->startingButton) {
            target = &g->startingButton->object();
        } else if (name.rfind("level ", 0) == 0 && g && g->UIManager) {
            if (auto* menu = g->UIManager->getPart<pw::UIManager>()) {
                const size_t i = size_t(std::atoi(name.c_str() + 6) - 1);
                if (i < menu->levelBtns.size()) target = menu->levelBtns[i].get();
            }
        } else {
            target = rt.findByName(name);
        }
        const glm::vec2 drawable(game.window.drawableSize()), window(game.window.windowSize());
        const float toCss = drawable.x > 0 ? window.x / drawable.x : 1.0f;
        for (const pw::UiItem& item : pw::collectUi(rt, drawable)) {
            if (item.object != target) continue;
            pw::ScreenRect r = item.clipped ? item.rect.intersect(item.clip) : item.rect;
            if (r.w <= 0 || r.h <= 0) break;
            char line[96];
            std::snprintf(line, sizeof line, "%.1f %.1f %.1f %.1f", r.x * toCss, r.y * toCss, r.w * toCss,
                          r.h * toCss);
            out = line;
            break;
        }
    }
    char* p = static_cast<char*>(std::malloc(out.size() + 1));
    std::copy(out.c_str(), out.c_str() + out.size() + 1, p);
    return p;
}

}  // extern "C"

int main() {
    using namespace pw;
    auto* game = new WebGame();  // lives as long as the page
    g_game = game;
    game->times.mark("main at");
    Options& o = game->options;
    o.dataDir = kSaveDir;
    // The test build's page takes the headless driver's script in its address.
    if (auto script = query("script")) {
        const std::string path = "/tmp/pondwords-script.txt";
        std::ofstream(path, std::ios::binary) << *script << "\n";
        o.scriptFile = path;
    }
    if (auto seed = query("seed")) o.seed = std::strtoull(seed->c_str(), nullptr, 10);
    if (query("autoplay")) o.autoplay = true;
    if (query("mute")) o.mute = true;
    game->timing = query("timing").has_value();
    std::printf("pondwords %s in the browser\n", PW_VERSION);

    // Sound from SDL's copies of touches would be a second pointer: the input mapper reads fingers.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_EMSCRIPTEN_KEYBOARD_ELEMENT, "#canvas");
    pw_storage_open(kSaveDir);

    // The canvas's ratio from its first frame on.
    pw_cap_canvas_ratio(game->canvasRatio.ratio());
    WindowSettings ws;
    ws.title = titleFor(1);
    std::string error;
    if (!game->window.open(ws, error)) {
        game->fail(error);
        return 0;
    }
    game->times.mark("canvas");
    std::printf("gl: %s on %s\n", game->window.glVersion().c_str(), game->window.glRenderer().c_str());
    std::string problem;
    if (!game->text.open(problem)) std::fprintf(stderr, "pondwords: %s\n", problem.c_str());
    game->times.mark("fonts");
    // No program cache: WebGL keeps no program binaries. The interface's program is all the
    // prompt needs; the scene's are built in the frames after it.
    if (!game->ui.init(&game->text, error)) {
        game->fail("cannot draw: " + error);
        return 0;
    }
    game->times.mark("interface");
    // The page's audio starts suspended; the page resumes it from the first tap, which the
    // prompt takes from the first frame on, so it is there before.
    std::string audioMessage;
    game->audio.open(audioMessage);
    game->times.mark("sound");
    if (!audioMessage.empty()) std::fprintf(stderr, "pondwords: %s\n", audioMessage.c_str());
    std::fflush(stdout);

    emscripten_set_main_loop_arg(&frameOf, game, 0, 0);
    return 0;
}
