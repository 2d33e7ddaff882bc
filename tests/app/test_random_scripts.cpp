// Random valid scripts played headless, short ones: under the sanitisers (the test command
// runs every test in both builds) any fault they reach stops the run. The same seed and
// script give the same run.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/script.h"
#include "app/session.h"
#include "app/state_dump.h"

using namespace pw;
namespace fs = std::filesystem;

namespace {

// Time of the script's last line, in seconds; play() sets its own limit from it.
constexpr double kScriptSeconds = 40.0;

// Every command the reader takes, weighted towards what changes the scene under the built-in
// player's feet: steering, word steps, levels, starts and the autoplay switch.
std::string randomScript(uint64_t seed) {
    // The engine's sequence is fixed by the standard but that of uniform_real_distribution is not,
    // so another standard library may write a different script for the same seed.
    std::mt19937_64 rng(seed);
    auto uniform = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); };
    // Gives 0 to n - 1; n must be above 0.
    auto pick = [&](int n) { return int(rng() % uint64_t(n)); };
    std::ostringstream out;
    out.precision(3);
    // With the precision above, numbers get three decimals and no exponent. The loop's steps are
    // at least 0.05, so rounding cannot put its times out of order.
    out << std::fixed;
    out << 0.1 << " click level " << 1 + pick(3) << "\n" << 0.5 << " click start\n";
    static const char* const buttons[] = {"start", "hint", "playsound", "camera", "sound", "pause", "up", "down"};
    const auto& keys = scriptKeyNames();
    for (double t = 1.0; t < kScriptSeconds; t += uniform(0.05, 1.5)) {
        out << t << " ";
        // One draw from 0 to 99 against rising bounds: each branch's share is its bound less the
        // one before. Steering gets 22 in a hundred, the word steps 32 - 22 = 10, and the pause
        // pair at the end the last 6.
        const int what = pick(100);
        if (what < 22) {
            out << "steer " << char('a' + pick(26));
        } else if (what < 32) {
            out << "click " << (pick(2) ? "up" : "down");
        } else if (what < 38) {
            out << "click level " << 1 + pick(100);
        } else if (what < 46) {
            // The 8 must match the number of entries in buttons.
            out << "click " << buttons[pick(8)];
        } else if (what < 54) {
            out << "autoplay " << (pick(3) ? "on" : "off");
        } else if (what < 64) {
            out << "joystick " << uniform(-1, 1) << " " << uniform(-1, 1);
        } else if (what < 74) {
            std::string k = keys[size_t(pick(int(keys.size())))];
            if (k == "escape") k = "c";  // escape ends the run: kept for the last line
            out << "key " << k;
        } else if (what < 82) {
            out << "pointer " << pick(2) << " " << uniform(-30, 30) << " " << uniform(-30, 30);
        } else if (what < 88) {
            out << "wheel " << uniform(-3, 3);
        } else if (what < 94) {
            out << "press jump-button\n" << t + uniform(0.05, 0.5) << " release jump-button";
            // The release may stand up to 0.5 after t, so t moves on by as much: a press at 10 is
            // let go by 10.5, and a further turn of the loop writes at 10.55 or later.
            t += 0.5;
        } else {
            out << "click pause\n" << t + uniform(0.1, 1.0) << " click pause";
            t += 1.0;
        }
        out << "\n";
    }
    // About one script in four ends with the escape key instead of quit, so both ways out are
    // played.
    out << kScriptSeconds << (pick(4) ? " quit\n" : " key escape\n");
    return out.str();
}

// A non-empty error means the session did not start, and the other fields then keep their
// defaults.
struct Played {
    std::string error;
    std::string endReason;
    int exitCode = -1;
    nlohmann::json state;
};

// Plays one script to its end in its own directory. A storedLevel above 1 is written as saved
// progress before the session starts; 3 gives word 3 and 30 points. At 1 no settings file is
// written.
Played play(const fs::path& dir, const std::string& script, uint64_t seed, int storedLevel) {
    Played p;
    fs::create_directories(dir / "data");
    // The unnamed stream closes at the end of this statement, so the script is on disk before the
    // session opens it.
    std::ofstream(dir / "script") << script;
    if (storedLevel > 1)
        std::ofstream(dir / "data" / "settings.json")
            << R"({"version": 1, "curWordOrder": )" << storedLevel << R"(, "curTopLevel": )" << storedLevel
            << R"(, "points": )" << 10 * storedLevel << "}";
    Options o;
    o.headless = true;
    o.dataDir = (dir / "data").string();
    o.scriptFile = (dir / "script").string();
    o.logFile = (dir / "log").string();
    // Five seconds beyond the last line, leaving the script time to end the run itself.
    o.seconds = kScriptSeconds + 5.0;
    o.seed = seed;
    Session s(o);
    s.say = [](const std::string&) {};
    if (!s.start(p.error)) return p;
    // Each step advances the game by a fixed sixtieth of a second, whatever the real clock says,
    // which a repeatable run needs.
    while (s.step(1.0 / 60.0)) {
    }
    // Taken before finish(), while the session is still open.
    p.state = captureState(s.runtime());
    p.endReason = s.endReason();
    p.exitCode = s.finish();
    return p;
}

struct TempDir {
    TempDir() {
        // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
        // pointer to a literal. If it fails, path stays empty and the tests stop on that.
        char tmpl[] = "/tmp/pw-random-scripts-XXXXXX";
        if (mkdtemp(tmpl)) path = tmpl;
    }
    ~TempDir() {
        // With an error code remove_all reports trouble without throwing, which a destructor must
        // not do.
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    fs::path path;
};

}  // namespace

TEST(RandomScripts, EveryRunEndsSoundly) {
    TempDir dir;
    ASSERT_FALSE(dir.path.empty());
    for (uint64_t n = 1; n <= 8; ++n) {
        const std::string script = randomScript(n);
        // Checked before playing, so a badly written script is reported as that and not as a
        // failed run.
        ASSERT_TRUE(parseScript(script).ok()) << parseScript(script).error;
        // Printed first: a sanitiser stops the process without a word of the test's own.
        std::printf("random script %llu (seed %llu, word %d)\n", (unsigned long long)n, (unsigned long long)(1000 + n),
                    int(1 + (n * 7) % 40));
        // Output to a pipe or file is buffered, and a stopped process would lose the line.
        std::fflush(stdout);
        SCOPED_TRACE("random script " + std::to_string(n));
        // Stored words are spread over 1 to 40: script 1 starts at word 8, and script 6 at 1 + 42
        // % 40 = 3.
        const Played p = play(dir.path / std::to_string(n), script, 1000 + n, int(1 + (n * 7) % 40));
        ASSERT_TRUE(p.error.empty()) << p.error;
        EXPECT_TRUE(p.endReason == "script" || p.endReason == "quit" || p.endReason == "all words won") << p.endReason;
        EXPECT_EQ(p.exitCode, 0);
        EXPECT_TRUE(p.state["curWordOrder"].is_number()) << p.state.dump();
    }
}

TEST(RandomScripts, TheSameSeedReplaysTheRunExactly) {
    TempDir dir;
    ASSERT_FALSE(dir.path.empty());
    const std::string script = randomScript(77);
    const Played a = play(dir.path / "a", script, 4242, 3);
    // A fresh directory, so the second run cannot pick up progress saved by the first.
    const Played b = play(dir.path / "b", script, 4242, 3);
    ASSERT_TRUE(a.error.empty() && b.error.empty()) << a.error << b.error;
    EXPECT_EQ(a.state.dump(), b.state.dump());
}
