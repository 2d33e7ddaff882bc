// The camera key of a script, and the one rule that says which camera draws: the state file
// reports the camera the window shows.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/session.h"
#include "app/state_dump.h"
#include "engine/visibility.h"

using namespace pw;
namespace fs = std::filesystem;

namespace {

// The state of a headless run of this script, taken when it ends.
nlohmann::json stateAfter(const std::string& script) {
    // mkdtemp overwrites the X's in place, so the template has to be a writable array. If it
    // fails, the null JSON returned here is caught by the caller's is_object check.
    char tmpl[] = "/tmp/pw-camera-XXXXXX";
    if (!mkdtemp(tmpl)) return nullptr;
    const fs::path dir = tmpl;
    std::ofstream(dir / "s.script") << script;
    Options o;
    o.headless = true;
    o.dataDir = (dir / "data").string();
    o.scriptFile = (dir / "s.script").string();
    o.logFile = (dir / "log").string();
    o.seed = 3;
    nlohmann::json state;
    {
        // The inner block destroys the session before remove_all takes away the directory that
        // holds its script, data and log.
        Session s(o);
        s.say = [](const std::string&) {};
        std::string error;
        if (s.start(error)) {
            while (s.step(1.0 / 60.0)) {
            }
            // Taken after the last step and before finish(). If start() fails, state stays null
            // and the caller's is_object check fails.
            state = captureState(s.runtime());
            s.finish();
        }
    }
    std::error_code ec;
    fs::remove_all(dir, ec);
    return state;
}

}  // namespace

TEST(CameraSwitch, ScriptKeyCSwitchesLikeTheCameraButton) {
    struct Case {
        const char* script;
        const char* camera;
    };
    // The key and the button flip the same switch, so only the number of presses counts: none or
    // two give mainCamera, one gives faceCamera. The last case mixes them, key at 0.5 and button
    // at 0.7, to show that neither keeps a state of its own.
    const std::vector<Case> cases = {
        {"1 quit\n", "mainCamera"},
        {"0.5 click camera\n1 quit\n", "faceCamera"},
        {"0.5 key c\n1 quit\n", "faceCamera"},
        {"0.5 key c\n0.7 key c\n1 quit\n", "mainCamera"},
        {"0.5 key c\n0.7 click camera\n1 quit\n", "mainCamera"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        const nlohmann::json s = stateAfter(c.script);
        ASSERT_TRUE(s.is_object());
        EXPECT_EQ(s["activeCamera"], c.camera);
    }
}

TEST(CameraSwitch, TheStateNamesTheCameraTheWindowDraws) {
    Runtime rt;
    auto& first = rt.create("first").addPart<Camera>();
    auto& second = rt.create("second").addPart<Camera>();
    first.depth = second.depth = 2;
    auto& low = rt.create("low").addPart<Camera>();
    low.depth = 1;
    first.object().setPosition({1, 2, 3});
    second.object().setPosition({4, 5, 6});
    // Each round hides the camera just drawn: second goes after round 0, first after round 1,
    // which leaves low for round 2. The last round hides first again, which changes nothing, so
    // low is still showing when the loop ends.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        Camera* drawn = rt.visibility().topCamera();
        ASSERT_NE(drawn, nullptr);
        const nlohmann::json s = captureState(rt);
        EXPECT_EQ(s["activeCamera"], drawn->object().name);
        const glm::vec3 p = drawn->object().position();
        EXPECT_EQ(s["cameraPosition"], nlohmann::json::array({p.x, p.y, p.z}));
        static const char* const expected[] = {"second", "first", "low"};  // of equal depths the later
        EXPECT_EQ(s["activeCamera"], expected[round]);
        (round == 0 ? second : first).object().hide();
    }
    // With all three hidden there is nothing to draw, and the state must say null, not the name of
    // the last camera drawn.
    low.object().hide();
    EXPECT_EQ(captureState(rt)["activeCamera"], nullptr);
}
