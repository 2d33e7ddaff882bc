#pragma once
// A long headless run of the whole game with the built-in player and random joystick,
// button and pause input mixed in, sampling resident memory and the scene's object count.
// Shared by the soak benchmark (an hour) and the short soak test.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "app/session.h"

namespace soak {

struct Sample {
    double time = 0;  // unscaled game seconds
    size_t objects = 0;
    size_t routines = 0;
    long rssKb = 0;
};

struct Report {
    std::string error;  // empty when the run went
    std::vector<Sample> samples;
    std::map<std::string, size_t> kindsFirstHalf, kindsSecondHalf;  // peak count of objects by name
    int wordsWon = 0;
    int sceneLoads = 0;
    int frames = 0;
    double wallSeconds = 0;
    std::string endReason;
};

inline long residentKb() {
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
    return 0;
}

// Random input over `seconds` of game time; every pause and mute is undone later, and the
// built-in player always takes over again after a stretch of joystick.
inline std::string inputScript(double seconds, uint64_t seed) {
    std::mt19937_64 rng(seed);
    auto uniform = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); };
    std::vector<std::pair<double, std::string>> events = {{0.05, "autoplay on"}};
    auto at = [&](double t, std::string what) {
        if (t < seconds) events.emplace_back(t, std::move(what));
    };
    for (double t = 2.0; t < seconds; t += uniform(1.0, 5.0)) {
        const double pick = uniform(0.0, 1.0);
        if (pick < 0.30) {
            at(t, "autoplay off");
            double u = t;
            for (int i = 0, n = int(uniform(1, 5)); i < n; ++i, u += uniform(0.2, 0.8)) {
                std::ostringstream s;
                s.precision(3);
                s << std::fixed << "joystick " << uniform(-1, 1) << " " << uniform(-1, 1);
                at(u, s.str());
            }
            at(u, "autoplay on");
        } else if (pick < 0.45) {
            at(t, "click pause");
            at(t + uniform(0.1, 3.0), "click pause");
        } else if (pick < 0.55) {
            at(t, "click sound");
            at(t + uniform(0.1, 3.0), "click sound");
        } else if (pick < 0.63) {
            at(t, "click camera");
        } else if (pick < 0.71) {
            at(t, "click hint");
        } else if (pick < 0.79) {
            at(t, "press jump-button");
            at(t + uniform(0.05, 0.6), "release jump-button");
        } else if (pick < 0.87) {
            std::ostringstream s;
            s.precision(2);
            s << std::fixed << "pointer " << int(uniform(0, 2)) << " " << uniform(-20, 20) << " " << uniform(-20, 20);
            at(t, s.str());
            at(t + 0.2, "wheel " + std::to_string(int(uniform(-3, 4))));
        } else if (pick < 0.93) {
            at(t, "click playsound");
        } else {
            at(t, uniform(0, 1) < 0.5 ? "click up" : "click down");
        }
    }
    std::stable_sort(events.begin(), events.end(), [](auto& a, auto& b) { return a.first < b.first; });
    std::ostringstream out;
    out.precision(3);
    out << std::fixed;
    for (auto& [t, what] : events) out << t << " " << what << "\n";
    return out.str();
}

// Runs the game for `seconds` of game time in this process; `workDir` holds the stored
// progress, the script and the debug log.
inline Report run(double seconds, uint64_t seed, const std::string& workDir, double sampleEvery = 5.0) {
    Report r;
    const std::string script = workDir + "/soak-script.txt";
    {
        std::ofstream out(script);
        out << inputScript(seconds, seed);
        if (!out) {
            r.error = "cannot write " + script;
            return r;
        }
    }
    pw::Options o;
    o.headless = true;
    o.seconds = seconds;
    o.seed = seed;
    o.dataDir = workDir + "/data";
    o.logFile = workDir + "/soak-log.txt";
    o.scriptFile = script;
    o.autoplay = true;
    pw::Session session(o);
    session.say = [](const std::string&) {};
    if (!session.start(r.error)) return r;

    const auto wallStart = std::chrono::steady_clock::now();
    pw::Runtime& rt = session.runtime();
    double nextSample = 0;
    auto sample = [&] {
        Sample s{rt.time().unscaledTime, rt.objectCount(), rt.routineCount(), residentKb()};
        r.samples.push_back(s);
        std::map<std::string, size_t> kinds;
        for (auto& obj : rt.objects()) ++kinds[obj->name];
        auto& half = s.time < seconds / 2 ? r.kindsFirstHalf : r.kindsSecondHalf;
        for (auto& [k, n] : kinds) half[k] = std::max(half[k], n);
    };
    while (session.step(1.0 / 60.0)) {
        ++r.frames;
        if (rt.time().unscaledTime + 1e-9 >= nextSample) {
            sample();
            nextSample += sampleEvery;
        }
    }
    sample();
    r.wordsWon = session.wordsWon();
    r.sceneLoads = rt.sceneLoads();
    r.endReason = session.endReason();
    session.finish();
    r.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    return r;
}

// The peak of a measure over the samples from `from` (a fraction of the run) to `to`.
template <class F>
double peak(const Report& r, double from, double to, F measure) {
    double best = 0;
    const size_t n = r.samples.size();
    for (size_t i = size_t(from * n); i < size_t(to * n) && i < n; ++i) best = std::max(best, double(measure(r.samples[i])));
    return best;
}

// A measure levels off when its peak in the second half of the run is within `fraction`
// plus `amount` of its peak in the first half.
template <class F>
bool levelsOff(const Report& r, F measure, double fraction, double amount) {
    return peak(r, 0.5, 1.0, measure) <= peak(r, 0.0, 0.5, measure) * (1.0 + fraction) + amount;
}

// Kinds of object whose peak count in the second half of the run is above that of the first.
inline std::string grownKinds(const Report& r) {
    std::string out;
    for (auto& [k, n] : r.kindsSecondHalf) {
        auto it = r.kindsFirstHalf.find(k);
        const size_t first = it == r.kindsFirstHalf.end() ? 0 : it->second;
        if (n > first)
            out += "  " + k + ": peak " + std::to_string(first) + " in the first half, " + std::to_string(n) + " in the second\n";
    }
    return out;
}

}  // namespace soak
