// The game's own mix, rendered without a device: level 1's count-down and spoken word, a
// wrong letter, "hear the word" during play, a won word and the next word after it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "app/session.h"
#include "content/clips.h"
#include "engine/audio.h"
#include "game/globals.h"
#include "platform/audio/audio_out.h"
#include "platform/audio/speech.h"

namespace pw {
namespace {

// Plays a scripted run of the game frame by frame without a device, records what the mixer makes
// of it, and measures how far speech stands above the rest. The run is steered by a small chain of
// phases that watches the game's state and gives the next input when the previous one has taken
// effect. Each frame steps the session, then passes its voices to the mixer, and the output,
// speech and rest are appended in equal blocks, so one index means the same moment in all three.
// The figures are then taken from the recording alone.
constexpr int kRate = 44100;
constexpr int kBlock = 735;  // one frame of 1/60 s

struct Recording {
    std::vector<float> out, speech, rest;  // mono; speech and rest before the master stage
    std::vector<size_t> changes;           // first samples of blocks where a voice started or stopped
};

// The floor of 1e-9 makes silence -180 dB instead of minus infinity, so differences between two
// levels stay finite.
double db(double v) { return 20.0 * std::log10(std::max(v, 1e-9)); }

Recording renderRun() {
    const std::string dir = ::testing::TempDir() + "pw-mix";
    // Settings saved by an earlier run would otherwise carry over into this one.
    std::remove((dir + "/settings.json").c_str());
    const std::string script = ::testing::TempDir() + "pw-mix-script.txt";
    // The temporary stream is closed at the end of the statement, so the script is complete before
    // the session starts.
    std::ofstream(script) << "0.1 click level 1\n0.5 click start\n";
    setClipProvider(makeSpeechClipProvider(girlVoiceLines()));
    Options o;
    o.headless = true;
    o.seed = 11;
    o.dataDir = dir;
    o.logFile = ::testing::TempDir() + "pw-mix.log";
    o.scriptFile = script;
    Session session(o);
    std::string error;
    EXPECT_TRUE(session.start(error)) << error;

    Mixer mixer;
    mixer.setOutputRate(kRate);
    Recording run;
    std::vector<float> block(kBlock);
    std::set<const void*> before;
    bool sawSpeech = false;
    enum { Waiting, Wrong, Hear, Win, Next } phase = Waiting;
    double phaseAt = 0.0;
    const double dt = 1.0 / 60.0;
    // At most 3600 frames, one minute of play. If a phase never gets its cue the loop simply runs
    // out, and the check on the final phase reports it.
    for (int frame = 0; frame < 60 * 60; ++frame) {
        const double t = frame * dt;
        Globals* g = Globals::instance.get();
        if (g && phase == Waiting && t > 7.0) {
            // The girl runs into a letter the word does not have.
            for (const auto& p : g->sceneLetters)
                if (p && p->activeSelf() && !p->name.empty() && p->name[0] != 's') {
                    session.autopilot().steer(p->name[0]);
                    break;
                }
            phase = Wrong;
            // In the Wrong phase this holds the points before the mistake, and a drop below them
            // is the cue to go on. In the later phases it holds a time in seconds.
            phaseAt = g->points;
        } else if (g && phase == Wrong && g->points < phaseAt) {
            session.autopilot().stopSteering();
            phase = Hear;
            phaseAt = t;
        } else if (g && phase == Hear && t > phaseAt + 1.5) {
            session.runtime().ui().queueClick(g->playBtn.get());
            phase = Win;
            phaseAt = t;
        } else if (g && phase == Win && t > phaseAt + 2.0) {
            session.autopilot().setAutoplay(true);
            // Autoplay is left on until the word order reaches 2, then switched off, and nine more
            // seconds are recorded.
            if (g->curWordOrder == 2) {
                session.autopilot().setAutoplay(false);
                phase = Next;
                phaseAt = t;
            }
        } else if (phase == Next && t > phaseAt + 9.0) {
            break;
        }
        session.step(dt);
        auto voices = Mixer::snapshot(session.runtime().audio());
        std::set<const void*> now;
        for (const auto& v : voices) {
            // Voices are told apart by their clip's address, so two voices playing the same clip
            // count as one, and a clip that restarts between two frames is not noted as a change.
            now.insert(v.clip.get());
            sawSpeech = sawSpeech || v.clip->kind == SoundKind::Speech;
        }
        // Must come before this block is appended: the size is then the index of the block's first
        // sample.
        if (now != before) run.changes.push_back(run.out.size());
        before = now;
        mixer.submit(voices);
        mixer.render(block.data(), kBlock, 1);
        run.out.insert(run.out.end(), block.begin(), block.end());
        const auto& speech = mixer.lastSpeech();
        const auto& rest = mixer.lastRest();
        // Exactly one block is taken from each, so both buffers must hold at least kBlock samples
        // after a render.
        run.speech.insert(run.speech.end(), speech.begin(), speech.begin() + kBlock);
        run.rest.insert(run.rest.end(), rest.begin(), rest.begin() + kBlock);
    }
    EXPECT_EQ(phase, Next) << "the scripted run got through";
    EXPECT_TRUE(sawSpeech) << "the spoken clips say what they are";
    session.finish();
    return run;
}

struct Figures {
    double worstMargin = 1e9;  // speech over the rest, per stretch of speech, dB
    double worstWindow = 1e9;  // the same over the worst 100 ms of speech near its level
    double peak = 0.0;
    int atFullScale = 0;
    double worstClick = 0.0;
    int stretches = 0;
};

Figures measure(const Recording& r) {
    Figures f;
    for (float v : r.out) {
        f.peak = std::max(f.peak, double(std::fabs(v)));
        f.atFullScale += std::fabs(v) >= 1.0f;
    }
    // Stretches of speech: 10 ms windows above -50 dBFS, gaps under 150 ms bridged.
    const size_t w = kRate / 100;
    // Windows of 441 samples; a remainder shorter than that at the end is left out.
    std::vector<bool> loud(r.speech.size() / w);
    for (size_t i = 0; i < loud.size(); ++i) {
        double e = 0;
        for (size_t k = 0; k < w; ++k) e += double(r.speech[i * w + k]) * r.speech[i * w + k];
        loud[i] = db(std::sqrt(e / w)) > -50.0;
    }
    for (size_t i = 0; i < loud.size();) {
        if (!loud[i]) {
            ++i;
            continue;
        }
        size_t j = i, lastLoud = i;
        // Fifteen windows are 150 ms. With the last loud window at 0, a loud one at 14 extends the
        // stretch, while one at 15 starts a new stretch.
        while (j < loud.size() && j - lastLoud < 15) {
            if (loud[j]) lastLoud = j;
            ++j;
        }
        double es = 0, er = 0;
        for (size_t k = i * w; k < (lastLoud + 1) * w; ++k) {
            es += double(r.speech[k]) * r.speech[k];
            er += double(r.rest[k]) * r.rest[k];
        }
        // Both sums cover the same samples, so their ratio is that of the RMS levels without
        // dividing by the count.
        const double margin = db(std::sqrt(es)) - db(std::sqrt(er));
        std::printf("speech %.2f..%.2f s: %.1f dB over the rest\n", double(i * w) / kRate,
                    double((lastLoud + 1) * w) / kRate, margin);
        f.worstMargin = std::min(f.worstMargin, margin);
        // Windows of 100 ms that overlap by half. A stretch shorter than ten windows adds nothing
        // to the worst window, only to the worst margin.
        for (size_t a = i; a + 10 <= lastLoud + 1; a += 5) {
            double s2 = 0, r2 = 0;
            for (size_t k = a * w; k < (a + 10) * w; ++k) {
                s2 += double(r.speech[k]) * r.speech[k];
                r2 += double(r.rest[k]) * r.rest[k];
            }
            // Only where the word is near its own level, not its fading tail.
            const double m = db(std::sqrt(s2)) - db(std::sqrt(r2));
            if (db(std::sqrt(s2 / double(10 * w))) > db(std::sqrt(es / double((lastLoud + 1 - i) * w))) - 20.0)
                f.worstWindow = std::min(f.worstWindow, m);
        }
        ++f.stretches;
        // Continues just after the last loud window, so the quiet windows scanned past it are
        // looked at again.
        i = lastLoud + 1;
    }
    // A click: a step at a start or a stop well beyond the steps just before it.
    for (size_t c : r.changes) {
        // The look back needs 32 steps, hence 33 samples, and the look ahead 64. A change in the
        // very first block is therefore skipped.
        if (c < 33 || c + 64 > r.out.size()) continue;
        double usual = 0, at = 0;
        for (size_t k = c - 32; k < c; ++k) usual = std::max(usual, double(std::fabs(r.out[k] - r.out[k - 1])));
        for (size_t k = c; k < c + 64; ++k) at = std::max(at, double(std::fabs(r.out[k] - r.out[k - 1])));
        f.worstClick = std::max(f.worstClick, at - usual);
    }
    return f;
}

TEST(Mix, SpeechStandsAboveEverythingElse) {
    const Recording r = renderRun();
    const Figures f = measure(r);
    std::printf("speech stretches %d, worst margin %.1f dB, worst 100 ms %.1f dB, peak %.4f (%.2f dBFS, %d samples at full scale), worst click %.4f\n",
                f.stretches, f.worstMargin, f.worstWindow, f.peak, db(f.peak), f.atFullScale, f.worstClick);
    // Also guards the two margins below, which start at 1e9 and would pass if no speech had been
    // found.
    EXPECT_GE(f.stretches, 4);
    EXPECT_GE(f.worstMargin, 10.0) << "over each stretch of speech";
    EXPECT_GE(f.worstWindow, 10.0) << "over every 100 ms of it";
    EXPECT_LT(f.peak, 1.0);
    EXPECT_LT(f.worstClick, 0.02);
}

}  // namespace
}  // namespace pw
