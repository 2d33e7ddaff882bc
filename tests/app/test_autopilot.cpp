// The built-in player on the real pond: what it holds across frames, and where its chance
// comes from.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/autopilot.h"
#include "app/session.h"
#include "content/play_scene.h"
#include "engine/physics.h"
#include "engine/settings.h"
#include "game/globals.h"

using namespace pw;
namespace fs = std::filesystem;

namespace {

struct TempDir {
    TempDir() {
        char tmpl[] = "/tmp/pw-autopilot-XXXXXX";
        if (mkdtemp(tmpl)) path = tmpl;
    }
    ~TempDir() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    fs::path path;
};

// Runs a session to the time given (or its end).
void runUntil(Session& s, double t) {
    while (s.runtime().time().unscaledTime < t - 1e-6 && s.step(1.0 / 60.0)) {
    }
}

}  // namespace

// A new word's layout destroys the pickup she was steered to: the command ends, and the
// freed pickup is never read (the sanitiser build reported it in Autopilot::tick).
TEST(Autopilot, SteerEndsWhenANewWordDestroysItsPickup) {
    TempDir dir;
    ASSERT_FALSE(dir.path.empty());
    std::ofstream(dir.path / "s.script") << "0.5 click start\n7 steer s\n8 click up\n20 quit\n";
    Options o;
    o.headless = true;
    o.dataDir = (dir.path / "data").string();
    o.scriptFile = (dir.path / "s.script").string();
    o.logFile = (dir.path / "log").string();
    o.seed = 1;
    Session s(o);
    s.say = [](const std::string&) {};
    std::string error;
    ASSERT_TRUE(s.start(error)) << error;
    runUntil(s, 7.2);
    // Held where she stands, she never reaches it before the word step lays the next word.
    Globals* g = Globals::instance.get();
    ASSERT_TRUE(g && g->theGirl);
    auto* mover = g->theGirl->getPart<CharacterMover>();
    ASSERT_NE(mover, nullptr);
    mover->enabled = false;
    std::vector<Ref<SceneObject>> firstLayout(g->sceneLetters.begin(), g->sceneLetters.end());
    ASSERT_FALSE(firstLayout.empty());
    auto replaced = [&] { return std::all_of(firstLayout.begin(), firstLayout.end(), [](auto& r) { return r.gone(); }); };
    while (!replaced() && s.step(1.0 / 60.0)) ASSERT_EQ(s.autopilot().steering(), 's');
    ASSERT_TRUE(replaced()) << "the word step laid no new word";
    s.step(1.0 / 60.0);
    EXPECT_EQ(s.autopilot().steering(), 0);
    runUntil(s, 30.0);
    EXPECT_EQ(s.endReason(), "script");
    EXPECT_EQ(s.finish(), 0);
}

// Stuck, the player steps off in a direction of chance: drawn from the runtime's one
// generator, so that the run's seed decides it.
TEST(Autopilot, ItsChanceComesFromTheRunsGenerator) {
    Runtime rt;
    rt.log().toMemory();
    rt.setSettings(std::make_unique<MemorySettings>());
    rt.random().reseed(5);
    loadPlayScene(rt);
    Autopilot pilot(rt);
    pilot.setAutoplay(true);
    int ticksThatDrew = 0;
    for (int frame = 0; frame < 60 * 20; ++frame) {
        // Once the first word's letters are down, she cannot move: the player finds her stuck.
        if (Globals* g = Globals::instance.get(); g && g->theGirl && rt.time().unscaledTime > 8.0)
            if (auto* m = g->theGirl->getPart<CharacterMover>()) m->enabled = false;
        Random before = rt.random();
        pilot.tick();
        Random after = rt.random();
        if (before.unit() != after.unit()) ++ticksThatDrew;
        rt.frame(1.0 / 60.0);
    }
    EXPECT_GT(ticksThatDrew, 0);
}
