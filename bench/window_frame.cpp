// The windowed game against two references: a bare SDL2 + GL window that clears, and a
// window drawing 200 lit cubes with one draw call each. For each: time from process start to
// the first frame on screen, the work of a steady frame, and the peak resident memory.
// The game holds 60 frames a second and sleeps between frames, so the cubes are measured the
// same way; they are also measured drawing flat out, which keeps the renderer's threads awake
// and its caches warm, and costs each frame less.
// Uses DISPLAY when given, else starts its own Xvfb.
#include <benchmark/benchmark.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <SDL.h>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/render/gl.h"
#include "platform/render/meshes.h"
#include "platform/render/shaders.h"
#include "platform/window/window.h"

namespace {

double monotonicSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

std::string self;

double medianOf(std::vector<double> v) {
    if (v.empty()) return 0.0;
    std::nth_element(v.begin(), v.begin() + std::ptrdiff_t(v.size() / 2), v.end());
    return v[v.size() / 2];
}

// ---- the two references, run as child processes of this program ----

int runReference(bool cubes, int frames, bool paced) {
    pw::Window window;
    std::string error;
    pw::WindowSettings ws;
    ws.vsync = false;
    if (!window.open(ws, error)) {
        std::fprintf(stderr, "reference: %s\n", error.c_str());
        return 1;
    }
    pw::ShaderProgram lit;
    unsigned vao = 0, vbo = 0, ibo = 0;
    int count = 0;
    if (cubes) {
        if (!lit.build(pw::shaders::litVertex, pw::shaders::litFragment, error)) {
            std::fprintf(stderr, "reference: %s\n", error.c_str());
            return 1;
        }
        const pw::MeshData m = pw::makeBox();
        count = int(m.indices.size());
        pw::gl::GenVertexArrays(1, &vao);
        pw::gl::BindVertexArray(vao);
        pw::gl::GenBuffers(1, &vbo);
        pw::gl::BindBuffer(GL_ARRAY_BUFFER, vbo);
        pw::gl::BufferData(GL_ARRAY_BUFFER, GLsizeiptr(m.vertices.size() * sizeof(pw::Vertex)), m.vertices.data(),
                           GL_STATIC_DRAW);
        pw::gl::GenBuffers(1, &ibo);
        pw::gl::BindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
        pw::gl::BufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(m.indices.size() * 4), m.indices.data(), GL_STATIC_DRAW);
        const auto stride = GLsizei(sizeof(pw::Vertex));
        pw::gl::EnableVertexAttribArray(pw::AttrPosition);
        pw::gl::VertexAttribPointer(pw::AttrPosition, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
        pw::gl::EnableVertexAttribArray(pw::AttrNormal);
        pw::gl::VertexAttribPointer(pw::AttrNormal, 3, GL_FLOAT, GL_FALSE, stride,
                                    reinterpret_cast<void*>(offsetof(pw::Vertex, normal)));
        pw::gl::EnableVertexAttribArray(pw::AttrColour);
        pw::gl::VertexAttribPointer(pw::AttrColour, 4, GL_FLOAT, GL_FALSE, stride,
                                    reinterpret_cast<void*>(offsetof(pw::Vertex, colour)));
    }
    double firstFrameAt = 0.0, steady = 0.0;
    int steadyFrames = 0;
    std::vector<double> steadyTimes;
    for (int f = 0; f < frames; ++f) {
        const double start = monotonicSeconds();
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
        }
        const glm::ivec2 size = window.drawableSize();
        pw::gl::Viewport(0, 0, size.x, size.y);
        pw::gl::ClearColor(0.5f, 0.7f, 0.9f, 1.0f);
        pw::gl::Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        if (cubes) {
            pw::gl::Enable(GL_DEPTH_TEST);
            lit.use();
            const glm::mat4 proj = glm::perspective(glm::radians(60.0f), float(size.x) / float(std::max(size.y, 1)), 0.1f, 200.0f);
            const glm::mat4 view = glm::lookAt(glm::vec3(0, 12, 24), glm::vec3(0), glm::vec3(0, 1, 0));
            lit.set("uViewProj", proj * view);
            lit.set("uLightDir", glm::normalize(glm::vec3(0.3f, 0.8f, 0.4f)));
            lit.set("uLightColour", glm::vec3(0.7f));
            lit.set("uAmbient", glm::vec3(0.5f));
            lit.set("uGroundAmbient", glm::vec3(0.3f));
            lit.set("uFog", glm::vec2(100.0f, 200.0f));
            lit.set("uTextureMode", 0);
            lit.set("uEmissive", 0.0f);
            pw::gl::BindVertexArray(vao);
            for (int i = 0; i < 200; ++i) {
                const float a = float(i) * 0.4f + float(f) * 0.01f;
                const glm::mat4 model = glm::rotate(
                    glm::translate(glm::mat4(1.0f), glm::vec3(float(i % 20) - 10.0f, 0.0f, float(i / 20) * 2.0f - 10.0f)), a,
                    glm::vec3(0, 1, 0));
                lit.set("uModel", model);
                lit.set("uNormalMat", glm::mat3(model));
                lit.set("uTint", glm::vec4(0.8f, 0.5f, 0.3f, 1.0f));
                pw::gl::DrawElements(GL_TRIANGLES, count, GL_UNSIGNED_INT, nullptr);
            }
        }
        window.swap();
        pw::gl::Finish();
        if (f == 0) firstFrameAt = monotonicSeconds();
        if (f >= 30) {
            steady += monotonicSeconds() - start;
            steadyTimes.push_back(monotonicSeconds() - start);
            ++steadyFrames;
        }
        // Paced as the game paces itself: the rest of a 60th of a second asleep.
        if (paced) {
            const double left = 1.0 / 60.0 - (monotonicSeconds() - start);
            if (left > 0.0) std::this_thread::sleep_for(std::chrono::duration<double>(left));
        }
        if (!cubes && f == 0) {
            // The bare window clears once and then only keeps showing it.
            while (++f < frames) {
                while (SDL_PollEvent(&e)) {
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(16));
            }
        }
    }
    if (const char* file = std::getenv("PW_FRAME_REPORT"))
        if (FILE* out = std::fopen(file, "w")) {
            std::fprintf(out, "first_frame_at %.6f\nframe_ms %.4f\nmedian_frame_ms %.4f\nframes %d\n", firstFrameAt,
                         steadyFrames ? steady * 1000.0 / steadyFrames : 0.0, medianOf(steadyTimes) * 1000.0,
                         frames);
            std::fclose(out);
        }
    return 0;
}

// ---- measuring a child ----

struct Figures {
    double startupMs = 0, frameMs = 0, medianFrameMs = 0, peakMb = 0;
    bool ok = false;
};

// The game keeps its clips in this cache between runs; the first run of the benchmark finds
// it empty, the second finds what the first wrote.
std::string cacheDir;

Figures measure(const std::vector<std::string>& args) {
    Figures fig;
    const std::string report = "/tmp/pw_bench_report_" + std::to_string(getpid());
    std::remove(report.c_str());
    const double start = monotonicSeconds();
    const pid_t pid = fork();
    if (pid == 0) {
        setenv("PW_FRAME_REPORT", report.c_str(), 1);
        setenv("PW_FRAME_REPORT_AFTER", "7", 1);  // game seconds; only the game reads it
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        if (!cacheDir.empty()) setenv("XDG_CACHE_HOME", cacheDir.c_str(), 1);
        if (!freopen("/dev/null", "w", stdout)) _exit(126);
        std::vector<char*> argv;
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (pid < 0 || wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return fig;
    std::ifstream in(report);
    std::map<std::string, double> values;
    std::string key;
    double value = 0;
    while (in >> key >> value) values[key] = value;
    std::remove(report.c_str());
    if (!values.count("first_frame_at")) return fig;
    fig.startupMs = (values["first_frame_at"] - start) * 1000.0;
    fig.frameMs = values["frame_ms"];
    fig.medianFrameMs = values["median_frame_ms"];
    fig.peakMb = double(usage.ru_maxrss) / 1024.0;
    fig.ok = true;
    return fig;
}

// Every round of every kind; the figures reported are each kind's medians.
std::map<std::string, std::vector<Figures>> rounds;
std::map<std::string, Figures> results;

Figures medianFigures(const std::vector<Figures>& all) {
    auto median = [&](double Figures::*field) {
        std::vector<double> v;
        for (const Figures& f : all) v.push_back(f.*field);
        return medianOf(v);
    };
    Figures m;
    m.startupMs = median(&Figures::startupMs);
    m.frameMs = median(&Figures::frameMs);
    m.medianFrameMs = median(&Figures::medianFrameMs);
    m.peakMb = median(&Figures::peakMb);
    m.ok = !all.empty();
    return m;
}

void report(benchmark::State& state, const std::string& name, const std::vector<std::string>& args) {
    Figures f;
    for (auto _ : state) {
        f = measure(args);
        if (!f.ok) {
            state.SkipWithError(("could not run " + args[0]).c_str());
            return;
        }
        state.SetIterationTime(f.frameMs / 1000.0);
    }
    state.counters["startup_ms"] = f.startupMs;
    state.counters["frame_ms"] = f.frameMs;
    state.counters["median_frame_ms"] = f.medianFrameMs;
    state.counters["peak_rss_mb"] = f.peakMb;
    rounds[name].push_back(f);
    results[name] = medianFigures(rounds[name]);
}

void BM_BareWindow(benchmark::State& s) { report(s, "bare", {self, "--bare"}); }
void BM_TwoHundredCubes(benchmark::State& s) { report(s, "cubes", {self, "--cubes"}); }
void BM_TwoHundredCubesFlatOut(benchmark::State& s) { report(s, "cubes_flat_out", {self, "--cubes-flat-out"}); }
void runGame(benchmark::State& s, const std::string& name) {
    const std::string dir = "/tmp/pw_bench_data_" + std::to_string(getpid());
    // The game is built beside this program.
    const std::string game = self.substr(0, self.find_last_of('/') + 1) + "pondwords";
    // In play: the built-in player starts word 1 and spells it. The frames measured come after
    // the word's six seconds on show: the pond with its letters, the girl running and the
    // interface of a level.
    report(s, name, {game, "--seconds", "11", "--mute", "--data-dir", dir, "--reset-progress", "--autoplay"});
}
void BM_PondWordsFirstRun(benchmark::State& s) { runGame(s, "first"); }
void BM_PondWords(benchmark::State& s) { runGame(s, "game"); }

pid_t startXvfb() {
    for (int n = 170; n < 220; ++n) {
        const std::string sock = "/tmp/.X11-unix/X" + std::to_string(n);
        struct stat st{};
        if (::stat(sock.c_str(), &st) == 0) continue;
        const pid_t pid = fork();
        if (pid == 0) {
            if (!freopen("/dev/null", "w", stderr)) _exit(126);
            execl("/usr/bin/Xvfb", "Xvfb", (":" + std::to_string(n)).c_str(), "-screen", "0", "1280x720x24", "-nolisten",
                  "tcp", static_cast<char*>(nullptr));
            _exit(127);
        }
        for (int i = 0; i < 150; ++i) {
            if (::stat(sock.c_str(), &st) == 0) {
                setenv("DISPLAY", (":" + std::to_string(n)).c_str(), 1);
                return pid;
            }
            if (waitpid(pid, nullptr, WNOHANG) == pid) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    char path[4096] = {0};
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    self = n > 0 ? std::string(path, size_t(n)) : std::string(argv[0]);
    if (argc > 1 && std::strcmp(argv[1], "--bare") == 0) return runReference(false, 120, false);
    if (argc > 1 && std::strcmp(argv[1], "--cubes") == 0) return runReference(true, 150, true);
    if (argc > 1 && std::strcmp(argv[1], "--cubes-flat-out") == 0) return runReference(true, 150, false);

    pid_t xvfb = 0;
    if (!std::getenv("DISPLAY") && !std::getenv("SDL_VIDEODRIVER")) {
        xvfb = startXvfb();
        if (!xvfb) std::fprintf(stderr, "window_frame: no DISPLAY and Xvfb did not start; the runs will fail\n");
    }
    // The machine's load moves while the programs run one after another: each runs in turn,
    // round after round (WINDOW_ROUNDS, 5 unless set), and the figures compared are medians.
    // Five, since the bare window alone starts in anywhere from 105 to 160 ms.
    int roundCount = 5;
    if (const char* r = std::getenv("WINDOW_ROUNDS")) roundCount = std::clamp(std::atoi(r), 1, 20);
    cacheDir = "/tmp/pw_bench_cache_" + std::to_string(getpid());
    auto add = [](const std::string& name, void (*fn)(benchmark::State&)) {
        benchmark::RegisterBenchmark(name.c_str(), fn)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
    };
    // The first run finds the clip cache empty; the later ones read what it wrote.
    add("window/pondwords_first_run", BM_PondWordsFirstRun);
    for (int r = 1; r <= roundCount; ++r) {
        const std::string round = "/round:" + std::to_string(r);
        add("window/bare" + round, BM_BareWindow);
        add("window/cubes200" + round, BM_TwoHundredCubes);
        add("window/cubes200_flat_out" + round, BM_TwoHundredCubesFlatOut);
        add("window/pondwords" + round, BM_PondWords);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (xvfb > 0) {
        kill(xvfb, SIGTERM);
        waitpid(xvfb, nullptr, 0);
    }
    std::system(("rm -rf " + cacheDir + " /tmp/pw_bench_data_" + std::to_string(getpid())).c_str());

    const auto game = results.find("game"), bare = results.find("bare"), cubes = results.find("cubes");
    if (game != results.end() && bare != results.end() && cubes != results.end()) {
        std::printf("medians of %zu rounds\n", rounds["game"].size());
        auto ratio = [](double a, double b) { return b > 0 ? a / b : 0.0; };
        std::printf("startup to first frame: %.0f ms; %.2fx the bare window, %.2fx the cube reference\n",
                    game->second.startupMs, ratio(game->second.startupMs, bare->second.startupMs),
                    ratio(game->second.startupMs, cubes->second.startupMs));
        if (const auto first = results.find("first"); first != results.end())
            std::printf("startup of a first run (clips made, not read from the cache): %.0f ms; %.2fx the bare window\n",
                        first->second.startupMs, ratio(first->second.startupMs, bare->second.startupMs));
        std::printf("steady frame work: %.2f ms; %.2fx the cube reference paced like the game (%.2f ms)\n",
                    game->second.frameMs, ratio(game->second.frameMs, cubes->second.frameMs), cubes->second.frameMs);
        if (const auto flat = results.find("cubes_flat_out"); flat != results.end())
            std::printf("  the cubes drawn flat out: %.2f ms; the game is %.2fx that\n", flat->second.frameMs,
                        ratio(game->second.frameMs, flat->second.frameMs));
        // The median frame shrugs off the odd frame a busy machine stretches.
        std::printf("  median frames: the game %.2f ms, the cubes paced %.2f ms: %.2fx\n", game->second.medianFrameMs,
                    cubes->second.medianFrameMs, ratio(game->second.medianFrameMs, cubes->second.medianFrameMs));
        std::printf("peak resident memory: %.0f MB; %.2fx the bare window, %.2fx the cube reference\n",
                    game->second.peakMb, ratio(game->second.peakMb, bare->second.peakMb),
                    ratio(game->second.peakMb, cubes->second.peakMb));
    }
    return 0;
}
