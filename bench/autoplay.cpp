// The built-in player plays words 1 to 99 from an empty data folder, once per seed:
// wall time, game time and their ratio, and whether it lost a heart on the way.
// AUTOPLAY_SEEDS=N limits the seeds (default 20).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/session.h"
#include "engine/runtime.h"

namespace {

// Plays one headless game per seed at a fixed step and reports how it went. playAll() gives the
// seed its own temporary folder, steps the session until it ends and gathers the outcome in a Run,
// partly from the session itself and partly from log lines counted by a listener.
// BM_AutoplayAllWords then turns the Run into counters and marks the seed as an error unless 99
// words were won without a wrong letter.
struct Run {
    double wall = 0, game = 0;
    int wrong = 0, gameOvers = 0, won = 0;
    std::string end;
    int storedWord = 0, storedTop = 0;
};

// A failed start returns the Run still at its zeros, so won stays below 99 and the benchmark
// reports the seed as an error.
Run playAll(uint64_t seed) {
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / ("pw-bench-autoplay-" + std::to_string(seed));
    // The folder's name depends on the seed alone, so a run that was cut short may have left its
    // saved progress there.
    fs::remove_all(dir);
    pw::Options o;
    o.headless = true;
    o.autoplay = true;
    o.seed = seed;
    o.dataDir = dir.string();
    o.logFile = "/dev/null";
    o.words = 99;
    pw::Session s(o);
    s.say = [](const std::string&) {};
    std::string error;
    Run r;
    if (!s.start(error)) {
        std::fprintf(stderr, "autoplay: %s\n", error.c_str());
        return r;
    }
    // Attached after start(), so lines logged while starting are not counted. The texts must match
    // the game's log lines exactly.
    s.runtime().log().listener = [&](const pw::LogLine& l) {
        if (l.text == "Wrong Letter") ++r.wrong;
        if (l.text == "Game Over") ++r.gameOvers;
    };
    auto t0 = std::chrono::steady_clock::now();
    // Each step is 1/60 s of game time whatever the clock says, so game / wall tells how much
    // faster than real time the run went.
    while (s.step(1.0 / 60.0)) {
    }
    r.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    r.game = s.runtime().time().unscaledTime;
    r.won = s.wordsWon();
    r.end = s.endReason();
    r.storedWord = s.runtime().settings().readInt("curWordOrder");
    r.storedTop = s.runtime().settings().readInt("curTopLevel");
    s.finish();
    fs::remove_all(dir);
    return r;
}

void BM_AutoplayAllWords(benchmark::State& state) {
    const uint64_t seed = uint64_t(state.range(0));
    Run r;
    for (auto _ : state) r = playAll(seed);
    state.counters["wall_s"] = r.wall;
    state.counters["game_s"] = r.game;
    state.counters["game_per_wall"] = r.wall > 0 ? r.game / r.wall : 0;
    state.counters["won"] = r.won;
    state.counters["wrong_letters"] = r.wrong;
    state.counters["stored_word"] = r.storedWord;
    state.counters["stored_top"] = r.storedTop;
    if (r.won < 99 || r.wrong > 0)
        state.SkipWithError(("seed " + std::to_string(seed) + ": won " + std::to_string(r.won) +
                             ", wrong letters " + std::to_string(r.wrong) + ", ended by " + r.end)
                                .c_str());
}

// Unset gives 20; anything else is held to 1..20: "50" gives 20, and "abc", which atoi reads as 0,
// gives 1.
int seeds() {
    const char* e = std::getenv("AUTOPLAY_SEEDS");
    int n = e ? std::atoi(e) : 20;
    return n < 1 ? 1 : (n > 20 ? 20 : n);
}

}  // namespace

// seeds() runs while the program's statics are set up, before main, so the variable must be in the
// environment at launch.
BENCHMARK(BM_AutoplayAllWords)->DenseRange(1, seeds())->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_MAIN();
