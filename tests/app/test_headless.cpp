#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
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
#include "engine/ui.h"
#include "game/globals.h"
#include "tests/platform_limits.h"

using namespace pw;
namespace fs = std::filesystem;
using nlohmann::json;

extern char** environ;

namespace {

const std::string kBinary = PW_BINARY_DIR "/pondwords";

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

class Headless : public ::testing::Test {
protected:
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
        const std::string cmd = kBinary + " " + args + " >" + (dir / "out").string() + " 2>" + (dir / "err").string();
        int st = std::system(cmd.c_str());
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
        std::string args;
        std::string firstLine;
    };
    const std::vector<Case> cases = {
        {"--seconds nan", "pondwords: --seconds wants"},
        {"--frobnicate", "pondwords: unknown option '--frobnicate'"},
        {"--headless --script " + (dir / "bad.script").string(), "script:2: unknown command 'jump'"},
        {"--headless --script " + (dir / "missing.script").string(), "pondwords: cannot read the script"},
        {"--headless --log " + (dir / "no" / "such" / "log").string(), "pondwords: cannot write the log file"},
        // Found out at the start, not after the whole run.
        {"--headless --seconds 1 --state " + (dir / "no" / "such" / "state.json").string(),
         "pondwords: cannot write the state file " + (dir / "no" / "such" / "state.json").string() +
             ": No such file or directory"},
        {"--headless --seconds 1 --state " + dir.string(), "pondwords: cannot write the state file " + dir.string() + ": Is a directory"},
        {"--headless --seconds 1 --state /dev/full", "pondwords: cannot write the state file /dev/full: No space left on device"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        EXPECT_EQ(run(c.args + " " + data()), 2);
        const std::string e = err();
        EXPECT_EQ(e.rfind(c.firstLine, 0), 0u) << e;
        EXPECT_EQ(std::count(e.begin(), e.end(), '\n'), 1) << e;
    }
    EXPECT_FALSE(fs::exists(dir / "data" / "settings.json"));  // nothing ran
    EXPECT_EQ(run("--version"), 0);
    EXPECT_EQ(out(), std::string("pondwords ") + PW_VERSION + "\n");
}

TEST_F(Headless, StateFileTriedAtTheStartIsNotLeftBehindOrChanged) {
    const fs::path state = dir / "state.json";
    // A run that ends at once for another reason leaves no state file made at the start.
    std::ofstream(dir / "bad.script") << "1 jump\n";
    EXPECT_EQ(run("--headless --script " + (dir / "bad.script").string() + " --state " + state.string() + " " + data()), 2);
    EXPECT_FALSE(fs::exists(state));
    // An existing file is written once, at the end.
    std::ofstream(state) << "old";
    ASSERT_EQ(run("--headless --seconds 0.2 --state " + state.string() + " " + data()), 0) << err();
    EXPECT_TRUE(json::parse(slurp(state)).is_object());
}

TEST_F(Headless, LogToAFullDeviceSaysSoOnceAndPlaysOn) {
    ASSERT_EQ(run("--headless --seconds 1 --seed 2 --log /dev/full " + data()), 0) << err();
    const std::string e = err();
    EXPECT_EQ(e, "pondwords: cannot write the log file /dev/full: No space left on device; its lines are lost\n");
}

TEST_F(Headless, DamagedProgressFileIsSetAsideAndTheGameGoesOn) {
    fs::create_directories(dir / "data");
    std::ofstream(dir / "data" / "settings.json") << "{\"points\": \"lots\"}";
    const fs::path log = dir / "log.txt";
    ASSERT_EQ(run("--headless --seconds 0.5 " + data() + " --log " + log.string()), 0) << err();
    const std::string l = slurp(log);
    EXPECT_NE(l.find("settings.json.corrupt-"), std::string::npos) << l;
    EXPECT_EQ(FileSettings((dir / "data").string()).readInt("curWordOrder"), 1);
}

TEST_F(Headless, TerminationSignalEndsCleanlyWithTheState) {
    if (!test::kSpawnAndSignals) GTEST_SKIP() << test::kNoSpawnAndSignals;
    const fs::path state = dir / "state.json";
    const std::string dataDir = (dir / "data").string(), statePath = state.string();
    const char* argv[] = {kBinary.c_str(), "--headless", "--data-dir", dataDir.c_str(), "--state", statePath.c_str(),
                          "--log", "/dev/null", nullptr};
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    for (int sig : {SIGTERM, SIGINT}) {
        fs::remove(state);
        // Left by the run before, the settings file would say nothing of this one.
        fs::remove(dir / "data" / "settings.json");
        pid_t pid = 0;
        ASSERT_EQ(posix_spawn(&pid, kBinary.c_str(), &quiet, nullptr, const_cast<char**>(argv), environ), 0);
        // The settings file appears once the scene has loaded and the run is under way.
        for (int i = 0; i < 500 && !fs::exists(dir / "data" / "settings.json"); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        kill(pid, sig);
        int st = 0;
        ASSERT_EQ(waitpid(pid, &st, 0), pid);
        ASSERT_TRUE(WIFEXITED(st));
        EXPECT_EQ(WEXITSTATUS(st), 128 + sig);
        json s = json::parse(slurp(state));
        EXPECT_GT(s["frames"].get<int>(), 0);
        EXPECT_EQ(s["stored"]["curWordOrder"], 1);
    }
    posix_spawn_file_actions_destroy(&quiet);
}

TEST(SessionScript, AnotherCopyOnTheFolderMeansPlayingWithoutSavingAndSayingSo) {
    if (!pw::test::kFileLocksAndLimits) GTEST_SKIP() << pw::test::kNoFileLocksAndLimits;
    char tmpl[] = "/tmp/pw-session-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const fs::path dir = tmpl, data = dir / "data";
    fs::create_directories(data);
    const std::string progress = R"({"curHeart": 2, "curTopLevel": 30, "curWordOrder": 30, "points": 300, "version": 1})";
    std::ofstream(data / "settings.json") << progress;
    // The other copy, as the folder sees it.
    const int other = ::open((data / "settings.json.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(other, 0);
    ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
    std::ofstream(dir / "s.script") << "0.1 click level 5\n0.2 click level 7\n0.5 quit\n";
    Options o;
    o.headless = true;
    o.dataDir = data.string();
    o.scriptFile = (dir / "s.script").string();
    o.logFile = (dir / "log").string();
    o.seed = 1;
    {
        Session s(o);
        std::vector<std::string> said;
        s.say = [&said](const std::string& l) { said.push_back(l); };
        std::string error;
        ASSERT_TRUE(s.start(error)) << error;
        const std::string line = "settings: another copy of the game is using the progress in " + data.string() +
                                 "; playing on without saving";
        ASSERT_FALSE(said.empty());
        EXPECT_EQ(said[0], line);
        // The window shows it too, in a small line of its own.
        SceneObject* notice = s.runtime().findByName("notice");
        ASSERT_NE(notice, nullptr);
        ASSERT_NE(notice->getPart<UiLabel>(), nullptr);
        EXPECT_NE(notice->getPart<UiLabel>()->text.find("Another copy of the game"), std::string::npos);
        SceneObject* arabic = s.runtime().findByName("notice arabic");
        ASSERT_NE(arabic, nullptr);
        ASSERT_NE(arabic->getPart<UiRtlLabel>(), nullptr);
        EXPECT_NE(arabic->getPart<UiRtlLabel>()->text.find("نسخة أخرى من اللعبة"), std::string::npos);
        int frames = 0;
        while (s.step(1.0 / 60.0) && frames < 100) ++frames;
        EXPECT_EQ(s.runtime().settings().readInt("curWordOrder"), 7);  // in memory
        EXPECT_EQ(s.finish(), 0);
        EXPECT_NE(slurp(dir / "log").find(line), std::string::npos);
    }
    EXPECT_EQ(slurp(data / "settings.json"), progress);
    ::close(other);
    fs::remove_all(dir);
}

TEST(SessionScript, UnscaledTimeLetsAScriptResumeAPausedGame) {
    char tmpl[] = "/tmp/pw-session-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const fs::path dir = tmpl;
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
    int frames = 0;
    while (s.step(1.0 / 60.0) && frames < 1000) ++frames;
    EXPECT_EQ(s.endReason(), "script");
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
    EXPECT_EQ(said[0].rfind("won word 99 \"", 0), 0u) << said[0];
    EXPECT_EQ(said[1].rfind("all words won: final score ", 0), 0u) << said[1];
    EXPECT_EQ(s.finish(), 0);
    fs::remove_all(dir);
}

// Level 7 chosen while word 3 ("m") is on: the won word is still "m", and a word-step press
// afterwards is no win, neither as a line nor towards wordsWon and --words.
TEST(SessionScript, TheWonWordIsTheOneSpelledAndWordStepsAreNoWins) {
    char tmpl[] = "/tmp/pw-session-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const fs::path dir = tmpl;
    fs::create_directories(dir / "data");
    std::ofstream(dir / "data" / "settings.json") << R"({"version": 1, "curWordOrder": 3, "curTopLevel": 10, "points": 0})";
    std::ofstream(dir / "s.script") << "0.5 click start\n7 click level 7\n7.1 steer m\n20 click up\n25 quit\n";
    Options o;
    o.headless = true;
    o.words = 2;
    o.dataDir = (dir / "data").string();
    o.scriptFile = (dir / "s.script").string();
    o.logFile = (dir / "log").string();
    o.seed = 4;
    Session s(o);
    std::vector<std::string> won;
    s.say = [&](const std::string& l) {
        if (l.rfind("won word ", 0) == 0) won.push_back(l);
    };
    std::string error;
    ASSERT_TRUE(s.start(error)) << error;
    while (s.step(1.0 / 60.0)) {
    }
    EXPECT_EQ(s.endReason(), "script");
    ASSERT_EQ(won.size(), 1u);
    EXPECT_EQ(won[0].rfind("won word 3 \"m\" points ", 0), 0u) << won[0];
    EXPECT_EQ(s.wordsWon(), 1);
    // The step did run: word 8 after the win, 9 after the step.
    EXPECT_EQ(Globals::instance->curWordOrder, 9);
    EXPECT_EQ(s.finish(), 0);
    fs::remove_all(dir);
}
