/*
 * Checks play without a window from two sides. The Headless fixture runs the built program as a
 * child process and judges it by its exit code, its captured output and the files it leaves. The
 * SessionScript tests drive a Session inside the test process instead: they fill in the options,
 * set say, call start(), step by 1/60 s until a step returns false, then read the end reason and
 * call finish(). Every test that runs the game works in its own new directory under /tmp, so
 * progress saved by one cannot change the outcome of another.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "app/session.h"
#include "engine/file_settings.h"
#include "tests/platform_limits.h"

using namespace pw;
namespace fs = std::filesystem;
using nlohmann::json;

// POSIX leaves this declaration to the program. It is handed to posix_spawn so that the child
// inherits the test's environment.
extern char** environ;

namespace {

const std::string kBinary = PW_BINARY_DIR "/pondwords";

// A file that cannot be opened gives an empty string, on which json::parse throws, so a state file
// that was never written fails the test.
std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

class Headless : public ::testing::Test {
protected:
    // A fatal failure here makes the test framework skip the test body.
    void SetUp() override {
        char tmpl[] = "/tmp/pw-headless-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    // Runs pondwords with the arguments (shell words); returns its exit code.
    int run(const std::string& args) {
        // The shell truncates out and err on each run, so out() and err() tell of the latest run
        // only.
        const std::string cmd = kBinary + " " + args + " >" + (dir / "out").string() + " 2>" + (dir / "err").string();
        int st = std::system(cmd.c_str());
        // A child that did not exit normally gives -1, which matches none of the codes the tests
        // expect.
        return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    }
    std::string out() const { return slurp(dir / "out"); }
    std::string err() const { return slurp(dir / "err"); }
    std::string data() const { return "--data-dir " + (dir / "data").string(); }
    fs::path dir;
};

}  // namespace

TEST_F(Headless, RunsTwoSecondsAndWritesTheState) {
    const fs::path state = dir / "state.json";
    ASSERT_EQ(run("--headless --seconds 2 --seed 3 " + data() + " --state " + state.string()), 0) << err();
    json s = json::parse(slurp(state));
    EXPECT_NEAR(s["time"].get<double>(), 2.0, 1e-9);
    // 120 frames over 2 s of game time is 1/60 s a frame, however long the run took by the clock.
    EXPECT_EQ(s["frames"], 120);
    EXPECT_EQ(s["sceneLoads"], 1);
    for (const char* k : {"stored", "curWordOrder", "curTopLevel", "points", "curHeart", "heartsShown", "isGameOver",
                          "chosenWordStr", "writtenHolder", "wordText", "meaningText", "chosenWordText",
                          "wordPanelShown", "winAllPanelShown", "holderCurWord", "pickupsShown",
                          "levelButtonsEnabled", "timeScale", "masterVolume", "activeCamera", "cameraPosition"})
        EXPECT_TRUE(s.contains(k)) << k;
    EXPECT_EQ(s["levelButtonsEnabled"].size(), 100u);
    EXPECT_EQ(s["heartsShown"].size(), 3u);
    EXPECT_EQ(s["curWordOrder"], 1);
    EXPECT_EQ(s["stored"]["curWordOrder"], 1);  // a first run initialises the stored progress
    EXPECT_NE(err().find("seed 3"), std::string::npos);
    EXPECT_TRUE(fs::exists(dir / "data" / "settings.json"));
}

TEST_F(Headless, CommandLineAndScriptErrorsExitTwoWithOneLine) {
    std::ofstream(dir / "bad.script") << "0 click start\n1 jump\n";
    struct Case {
        // Owned strings, since some of the arguments are built from dir at run time and a plain
        // pointer to them would dangle.
        std::string args;
        std::string firstLine;
    };
    const std::vector<Case> cases = {
        {"--seconds nan", "pondwords: --seconds wants"},
        {"--frobnicate", "pondwords: unknown option '--frobnicate'"},
        {"--headless --script " + (dir / "bad.script").string(), "script:2: unknown command 'jump'"},
        {"--headless --script " + (dir / "missing.script").string(), "pondwords: cannot read the script"},
        {"--headless --log " + (dir / "no" / "such" / "log").string(), "pondwords: cannot write the log file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        EXPECT_EQ(run(c.args + " " + data()), 2);
        const std::string e = err();
        // rfind with position 0 can match only at the start, so this is a prefix test; the newline
        // count below then shows that nothing follows that one line.
        EXPECT_EQ(e.rfind(c.firstLine, 0), 0u) << e;
        EXPECT_EQ(std::count(e.begin(), e.end(), '\n'), 1) << e;
    }
    EXPECT_FALSE(fs::exists(dir / "data" / "settings.json"));  // nothing ran
    EXPECT_EQ(run("--version"), 0);
    EXPECT_EQ(out(), std::string("pondwords ") + PW_VERSION + "\n");
}

TEST_F(Headless, DamagedProgressFileIsSetAsideAndTheGameGoesOn) {
    fs::create_directories(dir / "data");
    // Well-formed JSON with text where a number belongs, so the file has to be rejected for its
    // value and not for its syntax.
    std::ofstream(dir / "data" / "settings.json") << "{\"points\": \"lots\"}";
    const fs::path log = dir / "log.txt";
    ASSERT_EQ(run("--headless --seconds 0.5 " + data() + " --log " + log.string()), 0) << err();
    const std::string l = slurp(log);
    EXPECT_NE(l.find("settings.json.corrupt-"), std::string::npos) << l;
    // Read back from disk by a fresh FileSettings: the damaged file had no curWordOrder, so the 1
    // must come from progress written after it was set aside.
    EXPECT_EQ(FileSettings((dir / "data").string()).readInt("curWordOrder"), 1);
}

// Spawned directly instead of through run(), which blocks until the child ends and gives no
// process id to signal.
TEST_F(Headless, TerminationSignalEndsCleanlyWithTheState) {
    if (!test::kSpawnAndSignals) GTEST_SKIP() << test::kNoSpawnAndSignals;
    const fs::path state = dir / "state.json";
    const std::string dataDir = (dir / "data").string(), statePath = state.string();
    // The array only points into kBinary, dataDir and statePath, so these must outlive both
    // spawns; the closing nullptr marks the end of the list.
    const char* argv[] = {kBinary.c_str(), "--headless", "--data-dir", dataDir.c_str(), "--state", statePath.c_str(),
                          "--log", "/dev/null", nullptr};
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    for (int sig : {SIGTERM, SIGINT}) {
        // Removed so that the state parsed below can only have been written by this run.
        fs::remove(state);
        // Left by the run before, the settings file would say nothing of this one.
        fs::remove(dir / "data" / "settings.json");
        pid_t pid = 0;
        ASSERT_EQ(posix_spawn(&pid, kBinary.c_str(), &quiet, nullptr, const_cast<char**>(argv), environ), 0);
        // The settings file appears once the scene has loaded and the run is under way.
        for (int i = 0; i < 500 && !fs::exists(dir / "data" / "settings.json"); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // The settings file alone does not prove that a frame has been stepped; the extra tenth of
        // a second gives the run time to count some, as the check on frames needs.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        kill(pid, sig);
        int st = 0;
        ASSERT_EQ(waitpid(pid, &st, 0), pid);
        // The program must catch the signal and exit by itself, with the shell's usual code: 143
        // for SIGTERM (128 + 15), 130 for SIGINT (128 + 2).
        ASSERT_TRUE(WIFEXITED(st));
        EXPECT_EQ(WEXITSTATUS(st), 128 + sig);
        json s = json::parse(slurp(state));
        EXPECT_GT(s["frames"].get<int>(), 0);
        EXPECT_EQ(s["stored"]["curWordOrder"], 1);
    }
    posix_spawn_file_actions_destroy(&quiet);
}

TEST(SessionScript, UnscaledTimeLetsAScriptResumeAPausedGame) {
    char tmpl[] = "/tmp/pw-session-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const fs::path dir = tmpl;
    // The second click falls due while the game is paused. Timed by the scaled clock, which stands
    // still then, it would never come.
    std::ofstream(dir / "s.script") << "0.5 click pause\n1.0 click pause\n1.5 quit\n";
    Options o;
    o.headless = true;
    o.dataDir = (dir / "data").string();
    o.scriptFile = (dir / "s.script").string();
    o.logFile = (dir / "log").string();
    o.seed = 1;
    Session s(o);
    s.say = [](const std::string&) {};
    std::string error;
    ASSERT_TRUE(s.start(error)) << error;
    // The cap of 1000 frames, about 16.7 s, ends the loop even if the script never reaches its
    // quit.
    int frames = 0;
    while (s.step(1.0 / 60.0) && frames < 1000) ++frames;
    EXPECT_EQ(s.endReason(), "script");
    // The unscaled clock runs on through the pause and reads the full 1.5. The tolerance of 0.02
    // on the scaled clock below leaves room for one frame (0.0167 s) of difference in when the
    // clicks take effect.
    EXPECT_NEAR(s.runtime().time().unscaledTime, 1.5, 1e-6);
    // Half a second of the run was frozen.
    EXPECT_NEAR(s.runtime().now(), 1.0, 0.02);
    EXPECT_FLOAT_EQ(s.runtime().time().timeScale, 1.0f);
    EXPECT_EQ(s.finish(), 0);
    fs::remove_all(dir);
}

TEST(SessionScript, AutoplayStopsAfterTheAskedWordsAndReportsThem) {
    char tmpl[] = "/tmp/pw-session-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const fs::path dir = tmpl;
    Options o;
    o.headless = true;
    o.autoplay = true;
    o.words = 2;
    // An upper bound for a player that gets stuck; the end reason "words" below shows that the
    // word count stopped the run and not this limit.
    o.seconds = 600;
    o.dataDir = (dir / "data").string();
    o.logFile = (dir / "log").string();
    o.seed = 9;
    Session s(o);
    std::vector<std::string> said;
    s.say = [&](const std::string& l) { said.push_back(l); };
    std::string error;
    ASSERT_TRUE(s.start(error)) << error;
    while (s.step(1.0 / 60.0)) {
    }
    EXPECT_EQ(s.endReason(), "words");
    EXPECT_EQ(s.wordsWon(), 2);
    ASSERT_GE(said.size(), 2u);
    EXPECT_EQ(said[0].rfind("won word 1 \"", 0), 0u) << said[0];
    EXPECT_NE(said[1].find(" points "), std::string::npos) << said[1];
    EXPECT_EQ(s.finish(), 0);
    fs::remove_all(dir);
}

TEST(SessionScript, AutoplayEndsOnceEveryWordIsWon) {
    char tmpl[] = "/tmp/pw-session-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const fs::path dir = tmpl;
    fs::create_directories(dir / "data");
    // Written before start() so that the session loads it. Play resumes at word 99, and one win is
    // then enough to reach the end of the list.
    std::ofstream(dir / "data" / "settings.json") << R"({"version": 1, "curWordOrder": 99, "curTopLevel": 100, "points": 500})";
    Options o;
    o.headless = true;
    o.autoplay = true;
    o.seconds = 900;
    o.dataDir = (dir / "data").string();
    o.logFile = (dir / "log").string();
    o.seed = 2;
    Session s(o);
    std::vector<std::string> said;
    s.say = [&](const std::string& l) { said.push_back(l); };
    std::string error;
    ASSERT_TRUE(s.start(error)) << error;
    while (s.step(1.0 / 60.0)) {
    }
    EXPECT_EQ(s.endReason(), "all words won");
    ASSERT_GE(said.size(), 2u);
    // The order matters: the win of word 99 is reported first, and the final score comes as the
    // next line.
    EXPECT_EQ(said[0].rfind("won word 99 \"", 0), 0u) << said[0];
    EXPECT_EQ(said[1].rfind("all words won: final score ", 0), 0u) << said[1];
    EXPECT_EQ(s.finish(), 0);
    fs::remove_all(dir);
}
