// One hour of game time (SOAK_SECONDS) headless as fast as it goes, the built-in player on
// with random joystick, button and pause input mixed in; prints the peaks of resident
// memory and of the scene's object count and whether they level off.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/robust/robust_util.h"
#include "tests/robust/soak_run.h"

namespace {

// Runs a long random soak, prints what it measured and turns the verdict into the exit code.
// envNumber() reads the length and the seed, soak::run() plays in a temporary folder and returns
// samples, and main() compares their peaks over the two halves of the run. The exit code is 0 when
// objects and memory level off, 1 when they do not or the run fails, and 2 for a bad setting.
double envNumber(const char* name, double fallback, double low) {
    const char* v = std::getenv(name);
    if (!v || !*v) return fallback;
    char* end = nullptr;
    const double x = std::strtod(v, &end);
    // Text left after the number, as in "10s", is refused. Written as !(x >= low), the test also
    // refuses "nan", which x < low would let through; the upper limit stops "inf".
    if (*end != '\0' || !(x >= low) || x > 1e9) {
        std::fprintf(stderr, "soak: %s must be a number of at least %g, not '%s'\n", name, low, v);
        std::exit(2);
    }
    return x;
}

}  // namespace

int main() {
    const double seconds = envNumber("SOAK_SECONDS", 3600, 1);
    // The seed passes through a double, so a fraction is cut off (2.7 becomes 2); whole seeds up
    // to the 1e9 limit stay exact.
    const auto seed = uint64_t(envNumber("SOAK_SEED", 1, 0));
    robust::TempDir dir("pw-soak");
    if (!dir.ok()) {
        std::fprintf(stderr, "soak: cannot make a temporary directory\n");
        return 1;
    }
    std::printf("soak: %.0f game seconds, seed %llu\n", seconds, (unsigned long long)seed);
    const soak::Report r = soak::run(seconds, seed, dir.path(), 10.0);
    if (!r.error.empty()) {
        std::fprintf(stderr, "soak: %s\n", r.error.c_str());
        return 1;
    }
    // These pick the figure that peak() and levelsOff() look at, so one pair of functions serves
    // all three reports.
    auto objects = [](const soak::Sample& s) { return s.objects; };
    auto routines = [](const soak::Sample& s) { return s.routines; };
    auto rss = [](const soak::Sample& s) { return s.rssKb; };
    // Needs at least one sample from a run that reported no error.
    const soak::Sample& last = r.samples.back();
    std::printf("soak: %d frames in %.1f s of wall time (%.0fx real time), %d words won, %d scene loads, ended by %s\n",
                r.frames, r.wallSeconds, last.time / (r.wallSeconds > 0 ? r.wallSeconds : 1), r.wordsWon, r.sceneLoads,
                r.endReason.c_str());
    // The limits given to levelsOff() here and for resident memory are repeated in `steady` below.
    // Change them together, or the printed verdict and the exit code can disagree.
    std::printf("soak: scene objects: peak %.0f (first half %.0f, second half %.0f), at the end %zu: %s\n",
                soak::peak(r, 0, 1, objects), soak::peak(r, 0, 0.5, objects), soak::peak(r, 0.5, 1, objects), last.objects,
                soak::levelsOff(r, objects, 0, 30) ? "levels off" : "STILL GROWING");
    std::printf("soak: timed routines: peak %.0f (first half %.0f, second half %.0f), at the end %zu: %s\n",
                soak::peak(r, 0, 1, routines), soak::peak(r, 0, 0.5, routines), soak::peak(r, 0.5, 1, routines),
                last.routines, soak::levelsOff(r, routines, 0, 4) ? "levels off" : "grows");
    // Samples are in KiB and are divided by 1024 for printing: 204800 shows as 200.0 MiB.
    std::printf("soak: resident memory: peak %.1f MiB (first half %.1f, second half %.1f), at the end %.1f MiB: %s\n",
                soak::peak(r, 0, 1, rss) / 1024, soak::peak(r, 0, 0.5, rss) / 1024, soak::peak(r, 0.5, 1, rss) / 1024,
                last.rssKb / 1024.0, soak::levelsOff(r, rss, 0.05, 512) ? "levels off" : "STILL GROWING");
    // For the reader only: a kind listed here does not change the exit code.
    const std::string grown = soak::grownKinds(r);
    std::printf("soak: kinds of object with a higher peak in the second half:\n%s", grown.empty() ? "  none\n" : grown.c_str());
    // Routines are not judged: each kitty turn-around adds a walk cycle by the kitty's own rule.
    const bool steady = soak::levelsOff(r, objects, 0, 30) && soak::levelsOff(r, rss, 0.05, 512);
    std::printf("soak: %s\n", steady ? "objects and memory steady" : "objects or memory keep growing");
    return steady ? 0 : 1;
}
