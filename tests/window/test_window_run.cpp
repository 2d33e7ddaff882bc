// The windowed game end to end: under a private Xvfb it plays a short script and writes a
// screenshot of the real window; without any display it says so in one line.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <SDL.h>
#include <SDL_image.h>

#include "content/play_scene.h"
#include "engine/maths.h"
#include "engine/runtime.h"
#include "engine/visibility.h"
#include "platform/render/gl.h"
#include "platform/window/input_map.h"
#include "platform/render/program_cache.h"
#include "platform/render/scene_renderer.h"
#include "platform/render/shaders.h"
#include "platform/render/screenshot.h"
#include "platform/text/text.h"
#include "platform/render/ui_renderer.h"
#include "platform/window/window.h"

// System libraries keep a few bytes for the life of the process (dbus from SDL's video
// start, fontconfig, X11). Strong, so that it replaces the weak list of another test file.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\nleak:libdbus-1.so\nleak:libX11.so\n";
}

namespace {

const std::string kBinary = PW_BINARY_DIR "/pondwords";

bool exists(const std::string& path) {
    struct stat st{};
    return ::stat(path.c_str(), &st) == 0;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Starts a program with extra environment settings; stderr goes to errFile.
pid_t spawn(const std::vector<std::string>& args, const std::vector<std::pair<std::string, std::string>>& env,
            const std::vector<std::string>& unset, const std::string& errFile) {
    const pid_t pid = fork();
    if (pid != 0) return pid;
    for (const auto& name : unset) unsetenv(name.c_str());
    for (const auto& [k, v] : env) setenv(k.c_str(), v.c_str(), 1);
    const int out = open("/dev/null", O_WRONLY);
    const int err = errFile.empty() ? out : open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(out, 1);
    dup2(err, 2);
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
}

// The exit code, or -1 when it had to be stopped after the timeout.
int waitFor(pid_t pid, double seconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    int status = 0;
    while (std::chrono::steady_clock::now() < until) {
        if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return -1;
}

// The game under a sanitiser still stops at any error; only the leak check is left out, since
// the GL driver it unloads at exit keeps allocations no suppression can name.
std::string childAsanOptions() {
    const char* given = std::getenv("ASAN_OPTIONS");
    return std::string(given ? given : "") + (given && *given ? ":" : "") + "detect_leaks=0";
}

class WindowRun : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!exists("/usr/bin/Xvfb")) {
            why = "no /usr/bin/Xvfb (install xvfb)";
            return;
        }
        for (int n = 91; n < 160 && display.empty(); ++n) {
            const std::string sock = "/tmp/.X11-unix/X" + std::to_string(n), lock = "/tmp/.X" + std::to_string(n) + "-lock";
            if (exists(sock) || exists(lock)) continue;
            xvfb = spawn({"/usr/bin/Xvfb", ":" + std::to_string(n), "-screen", "0", "1280x720x24", "-nolisten", "tcp"},
                         {}, {}, "");
            // Ready once its socket is there; gone if it lost the race for the number.
            for (int i = 0; i < 150; ++i) {
                if (exists(sock)) {
                    display = ":" + std::to_string(n);
                    break;
                }
                int status = 0;
                if (waitpid(xvfb, &status, WNOHANG) == xvfb) {
                    xvfb = 0;
                    break;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            if (display.empty() && xvfb > 0) {
                kill(xvfb, SIGTERM);
                waitpid(xvfb, nullptr, 0);
                xvfb = 0;
            }
        }
        if (display.empty()) why = "Xvfb could not start on any free display";
    }
    static void TearDownTestSuite() {
        if (xvfb > 0) {
            kill(xvfb, SIGTERM);
            waitpid(xvfb, nullptr, 0);
        }
        xvfb = 0;
    }
    // A window on the private display for a test drawing in this process, kept open to the end
    // of the run: closing one unloads the GL driver with its allocations.
    static pw::Window& keptWindow() {
        setenv("DISPLAY", display.c_str(), 1);
        unsetenv("WAYLAND_DISPLAY");
        // Held where the leak check still finds them at exit: a container would be gone by then.
        static pw::Window* kept[8] = {};
        static size_t count = 0;
        pw::Window* w = new pw::Window;
        if (count < std::size(kept)) kept[count++] = w;
        return *w;
    }
    static inline pid_t xvfb = 0;
    static inline std::string display;
    static inline std::string why;
};

TEST_F(WindowRun, ScriptedRunWritesAScreenshotOfTheWindow) {
    if (display.empty()) GTEST_SKIP() << "window test skipped: " << why;
    ASSERT_TRUE(exists(kBinary)) << kBinary;
    const std::string dir = ::testing::TempDir() + "pw_window_run_" + std::to_string(getpid());
    ASSERT_EQ(system(("mkdir -p " + dir).c_str()), 0);
    const std::string script = dir + "/script.txt", shot = dir + "/out.png", err = dir + "/stderr.txt";
    std::ofstream(script) << "0.5 click level 1\n1.0 click start\n3.0 quit\n";
    std::remove(shot.c_str());

    const pid_t game = spawn({kBinary, "--script", script, "--screenshot", shot, "--at", "2", "--data-dir", dir,
                              "--reset-progress", "--mute"},
                             {{"DISPLAY", display}, {"SDL_AUDIODRIVER", "dummy"}, {"ASAN_OPTIONS", childAsanOptions()}},
                             {"WAYLAND_DISPLAY"}, err);
    ASSERT_EQ(waitFor(game, 120.0), 0) << readFile(err);
    ASSERT_TRUE(exists(shot)) << readFile(err);

    SDL_Surface* loaded = IMG_Load(shot.c_str());
    ASSERT_NE(loaded, nullptr) << IMG_GetError();
    SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->w, 1280);
    EXPECT_EQ(s->h, 720);
    // A drawn pond, not a cleared window: many colours, sky above and grass below.
    std::set<uint32_t> colours;
    const auto* px = static_cast<const uint8_t*>(s->pixels);
    for (int y = 0; y < s->h; y += 4)
        for (int x = 0; x < s->w; x += 4) {
            const uint8_t* p = px + y * s->pitch + x * 4;
            colours.insert(uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]);
        }
    SDL_FreeSurface(s);
    EXPECT_GT(colours.size(), 200u);
    system(("rm -rf " + dir).c_str());
}

// No font for fontconfig to find and no speech data: the game shows its letters with the
// fonts it carries and plays on silently, each said in one line on stderr and in the log.
TEST_F(WindowRun, NoFontsAndNoSpeechDataAreSaidOnceEachAndThePlayGoesOn) {
    if (display.empty()) GTEST_SKIP() << "window test skipped: " << why;
    ASSERT_TRUE(exists(kBinary)) << kBinary;
    const std::string dir = ::testing::TempDir() + "pw_window_bare_" + std::to_string(getpid());
    ASSERT_EQ(system(("rm -rf " + dir + " && mkdir -p " + dir + "/voice " + dir + "/cache").c_str()), 0);
    const std::string script = dir + "/script.txt", shot = dir + "/out.png", err = dir + "/stderr.txt",
                      log = dir + "/log.txt", fonts = dir + "/fonts.conf";
    std::ofstream(script) << "0.5 click level 1\n1.0 click start\n2.5 quit\n";
    // A configuration with no font folders; the empty cache folder keeps the spoken clips of
    // earlier runs out of it.
    std::ofstream(fonts) << "<?xml version=\"1.0\"?>\n<fontconfig><cachedir>" << dir << "/fc</cachedir></fontconfig>\n";
    const pid_t game = spawn({kBinary, "--script", script, "--screenshot", shot, "--at", "2", "--data-dir", dir,
                              "--log", log, "--mute"},
                             {{"DISPLAY", display},
                              {"SDL_AUDIODRIVER", "dummy"},
                              {"FONTCONFIG_FILE", fonts},
                              {"ESPEAK_DATA_PATH", dir + "/voice"},
                              {"XDG_CACHE_HOME", dir + "/cache"},
                              {"ASAN_OPTIONS", childAsanOptions()}},
                             {"WAYLAND_DISPLAY"}, err);
    ASSERT_EQ(waitFor(game, 120.0), 0) << readFile(err);
    EXPECT_TRUE(exists(shot)) << readFile(err);
    const std::string errText = readFile(err), logText = readFile(log);
    auto linesWith = [](const std::string& text, const std::string& what) {
        int n = 0;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);) n += line.find(what) != std::string::npos;
        return n;
    };
    for (const char* said :
         {"using the built-in Noto Sans Bold and Noto Naskh Arabic", "speech unavailable (espeak-ng data:"}) {
        EXPECT_EQ(linesWith(errText, said), 1) << said << "\n" << errText;
        EXPECT_EQ(linesWith(logText, said), 1) << said << "\n" << logText;
    }
    system(("rm -rf " + dir).c_str());
}

TEST_F(WindowRun, StopSignalsEndTheWindowAsTheHeadlessGame) {
    if (display.empty()) GTEST_SKIP() << "window test skipped: " << why;
    ASSERT_TRUE(exists(kBinary)) << kBinary;
    const std::string dir = ::testing::TempDir() + "pw_window_signal_" + std::to_string(getpid());
    const std::string state = dir + "/state.json", err = dir + "/stderr.txt", settings = dir + "/settings.json";
    for (int sig : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(sig);
        ASSERT_EQ(system(("rm -rf " + dir + " && mkdir -p " + dir).c_str()), 0);
        const pid_t game = spawn({kBinary, "--seconds", "300", "--data-dir", dir, "--state", state, "--mute"},
                                 {{"DISPLAY", display}, {"SDL_AUDIODRIVER", "dummy"}, {"ASAN_OPTIONS", childAsanOptions()}},
                                 {"WAYLAND_DISPLAY"}, err);
        // The settings file appears once the scene has loaded; then a few frames more.
        for (int i = 0; i < 6000 && !exists(settings); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        kill(game, sig);
        EXPECT_EQ(waitFor(game, 120.0), 128 + sig) << readFile(err);
        const std::string written = readFile(state);
        EXPECT_NE(written.find("\"frames\""), std::string::npos) << written;
    }
    system(("rm -rf " + dir).c_str());
}

TEST_F(WindowRun, TinyResizedAndFullScreenWindowsDrawWithoutFault) {
    if (display.empty()) GTEST_SKIP() << "window test skipped: " << why;
    std::string error;
    pw::Window& window = keptWindow();
    ASSERT_TRUE(window.open({}, error)) << error;
    EXPECT_EQ(window.drawableSize(), glm::ivec2(1280, 720));
    pw::TextShaper text;
    text.open(error);
    pw::SceneRenderer scene;
    pw::UiRenderer ui;
    ASSERT_TRUE(scene.init(&text, error)) << error;
    ASSERT_TRUE(ui.init(&text, error)) << error;
    pw::Runtime rt;
    pw::loadPlayScene(rt);
    pw::InputMapper input;
    auto frame = [&](glm::ivec2 size) {
        SDL_Event e;
        while (SDL_PollEvent(&e)) input.handle(e, rt, glm::vec2(window.windowSize()), glm::vec2(size));
        input.beforeFrame(rt);
        rt.frame(1.0 / 60.0);
        scene.render(rt, size);
        ui.render(rt, size);
        window.swap();
    };
    frame(window.drawableSize());
    EXPECT_GT(scene.triangles(), 2000);  // the pond, its plants, the girl
    EXPECT_GT(ui.quads(), 20);  // hearts, buttons, labels
    // Sizes a minimised or squashed window reports.
    for (glm::ivec2 size : {glm::ivec2(0, 0), glm::ivec2(1, 1), glm::ivec2(1, 600), glm::ivec2(900, 2)}) frame(size);
    SDL_SetWindowSize(window.handle(), 1, 1);
    frame(window.drawableSize());
    SDL_SetWindowSize(window.handle(), 640, 480);
    window.toggleFullscreen();
    frame(window.drawableSize());
    window.toggleFullscreen();
    SDL_SetWindowSize(window.handle(), 640, 480);
    frame(window.drawableSize());
    const glm::ivec2 now = window.drawableSize();
    scene.render(rt, now);
    ui.render(rt, now);
    const std::string shot = ::testing::TempDir() + "pw_small_" + std::to_string(getpid()) + ".png";
    ASSERT_TRUE(pw::saveScreenshot(shot, now.x, now.y, error)) << error;
    SDL_Surface* s = IMG_Load(shot.c_str());
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->w, now.x);
    EXPECT_EQ(s->h, now.y);
    SDL_FreeSurface(s);
    std::remove(shot.c_str());
    rt.shutdown();
}

// Looking down, the meadow nearer than the fog is not drawn: the screen is cleared to its colour.
// Where the drawn, fogged part begins no seam may show.
TEST_F(WindowRun, MeadowRunsIntoItsFogWithoutASeam) {
    if (display.empty()) GTEST_SKIP() << "window test skipped: " << why;
    std::string error;
    pw::Window& window = keptWindow();
    ASSERT_TRUE(window.open({}, error)) << error;
    pw::SceneRenderer scene;
    ASSERT_TRUE(scene.init(nullptr, error)) << error;
    pw::Runtime rt;
    pw::SceneObject& ground = rt.create("ground");
    ground.localScale = {0.4f, 1.0f, 0.4f};
    ground.addPart<pw::Renderer>().mesh = "ground";
    ground.getPart<pw::Renderer>()->colour = {0.42f, 0.68f, 0.3f, 1.0f};
    pw::SceneObject& eye = rt.create("eye");
    eye.addPart<pw::Camera>();
    rt.frame(1.0 / 60.0);
    const glm::ivec2 size = window.drawableSize();
    scene.render(rt, size);  // the first frame draws the whole meadow
    // From 12 m up the view runs from a few metres away to about 70 m: fog starts at 45.
    for (float yaw : {0.0f, 37.0f}) {
        eye.setPosition({3.0f, 12.0f, -20.0f});
        eye.setRotation(pw::fromEulerDegrees({40.0f, yaw, 0.0f}));
        scene.render(rt, size);
        std::vector<uint8_t> px(size_t(size.x) * size_t(size.y) * 4);
        pw::gl::ReadPixels(0, 0, size.x, size.y, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
        auto at = [&](int x, int y) { return px.data() + (size_t(y) * size_t(size.x) + size_t(x)) * 4; };
        int largestStep = 0;
        for (int x : {5, size.x / 2, size.x - 5})
            for (int y = 1; y < size.y; ++y)
                for (int c = 0; c < 3; ++c) largestStep = std::max(largestStep, std::abs(at(x, y)[c] - at(x, y - 1)[c]));
        EXPECT_LE(largestStep, 2) << "yaw " << yaw;
        // ReadPixels counts rows from the bottom: the top of the picture is hazier than its foot.
        const uint8_t *top = at(size.x / 2, size.y - 1), *foot = at(size.x / 2, 0);
        EXPECT_GT(top[0], foot[0] + 10) << "yaw " << yaw;
        EXPECT_GT(foot[1], foot[0]) << "grass is green";
    }
    window.swap();
    rt.shutdown();
}

TEST_F(WindowRun, ProgramsAreKeptAndADamagedOrForeignCopyIsBuiltAgain) {
    if (display.empty()) GTEST_SKIP() << "window test skipped: " << why;
    std::string error;
    pw::Window& window = keptWindow();
    ASSERT_TRUE(window.open({}, error)) << error;
    const std::string dir = ::testing::TempDir() + "pw_programs_" + std::to_string(getpid());
    ASSERT_EQ(system(("rm -rf " + dir).c_str()), 0);
    auto build = [&](pw::ProgramCache& cache) {
        pw::ShaderProgram p;
        EXPECT_TRUE(p.build(pw::shaders::litVertex, pw::shaders::litFragment, error, "#define TEXTURED\n", &cache))
            << error;
        // Linked either way, with the uniforms a draw sets.
        EXPECT_GE(p.location("uViewProj"), 0);
        EXPECT_GE(p.location("uTexture"), 0);
    };
    {
        pw::ProgramCache cache(dir);
        if (!cache.usable()) GTEST_SKIP() << "the driver gives no program binaries";
        build(cache);
        EXPECT_EQ(cache.loaded(), 0);
        EXPECT_EQ(cache.stored(), 1);
    }
    std::string path;
    {
        pw::ProgramCache cache(dir);
        build(cache);
        EXPECT_EQ(cache.loaded(), 1);
        EXPECT_EQ(cache.stored(), 0);
        // One file, for the one program.
        for (const auto& entry : std::filesystem::directory_iterator(dir)) {
            EXPECT_TRUE(path.empty()) << entry.path();
            path = entry.path().string();
        }
        ASSERT_TRUE(exists(path)) << path;
    }
    auto bytesOf = [&] {
        std::ifstream in(path, std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
    };
    auto write = [&](const std::vector<uint8_t>& bytes) {
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    };
    pw::ProgramFile kept;
    ASSERT_TRUE(pw::decodeProgramFile(bytesOf(), kept));
    // What the file's own checks refuse, and what only the driver can: its bytes rewritten
    // with a checksum that fits them, and a copy made by another driver.
    pw::ProgramFile scrambled = kept, foreign = kept;
    for (size_t i = 0; i < scrambled.binary.size(); i += 7) scrambled.binary[i] ^= 0x5a;
    foreign.driver ^= 1;
    std::vector<uint8_t> cut = bytesOf();
    cut.resize(cut.size() / 2);
    for (const auto& [what, bytes] : std::vector<std::pair<const char*, std::vector<uint8_t>>>{
             {"cut in half", cut}, {"scrambled", pw::encodeProgramFile(scrambled)}, {"foreign", pw::encodeProgramFile(foreign)}}) {
        write(bytes);
        pw::ProgramCache cache(dir);
        build(cache);
        EXPECT_EQ(cache.loaded(), 0) << what;
        EXPECT_EQ(cache.stored(), 1) << what;
        pw::ProgramFile again;
        EXPECT_TRUE(pw::decodeProgramFile(bytesOf(), again)) << what;
        EXPECT_EQ(again.driver, kept.driver) << what;
    }
    EXPECT_EQ(system(("rm -rf " + dir).c_str()), 0);
}

TEST(WindowNoDisplay, SaysSoInOneLineAndExitsOne) {
    if (!exists(kBinary)) GTEST_SKIP() << "no " << kBinary;
    const std::string err = ::testing::TempDir() + "pw_nodisplay_" + std::to_string(getpid()) + ".txt";
    const pid_t game = spawn({kBinary, "--seconds", "1", "--data-dir", ::testing::TempDir()}, {},
                             {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}, err);
    EXPECT_EQ(waitFor(game, 60.0), 1);
    const std::string text = readFile(err);
    EXPECT_EQ(text.rfind("pondwords: no display available (", 0), 0u) << text;
    EXPECT_NE(text.find("); try --headless\n"), std::string::npos) << text;
    EXPECT_EQ(text.find('\n'), text.size() - 1) << text;
    std::remove(err.c_str());
}

}  // namespace
