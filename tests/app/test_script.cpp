/*
 * Script text goes in, and what comes out is either a list of timed commands or one error that
 * starts with "script:" and usually names a line. Most tests call parseScript directly, covering
 * each command, bad lines, random bytes and the size limits. The stream tests start the built game
 * as a separate process on input that never ends, and judge it by exit code, error output, and
 * time or memory.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "app/script.h"
#include "tests/platform_limits.h"

using namespace pw;
using K = ScriptCommand::Kind;

TEST(Script, ReadsEveryCommand) {
    // Besides the commands, the text mixes in a comment after a command, a "\r\n" line end, a tab
    // as separator, equal times and a last line with no newline.
    const char* text =
        "# a morning at the pond\n"
        "\n"
        "0 click start\n"
        "0.5 click level 100   # the last level\n"
        "1 joystick -1 0.25\n"
        "1 key escape\r\n"
        "1.5\tkey f11\n"
        "2 steer q\n"
        "2 autoplay on\n"
        "2 autoplay off\n"
        "3 pointer 1 -4.5 2\n"
        "3 wheel -0.1\n"
        "4 press jump-button\n"
        "4 release jump-button\n"
        "4 click pause\n"
        "9 quit";
    auto r = parseScript(text);
    ASSERT_TRUE(r.ok()) << r.error;
    // Sixteen lines less the comment and the blank one leave 14. Stops here on a mismatch, as the
    // checks below index up to 13.
    ASSERT_EQ(r.commands.size(), 14u);
    const auto& c = r.commands;
    EXPECT_EQ(c[0].kind, K::Click);
    EXPECT_EQ(c[0].name, "start");
    EXPECT_EQ(c[0].line, 3);
    EXPECT_EQ(c[1].kind, K::ClickLevel);
    EXPECT_EQ(c[1].level, 100);
    EXPECT_EQ(c[1].time, 0.5);
    EXPECT_EQ(c[2].kind, K::Joystick);
    // Positions are floats: -0.1 as a float differs from the double -0.1, so these use FLOAT_EQ,
    // while times are compared exactly as doubles.
    EXPECT_FLOAT_EQ(c[2].x, -1.0f);
    EXPECT_FLOAT_EQ(c[2].y, 0.25f);
    EXPECT_EQ(c[3].kind, K::Key);
    EXPECT_EQ(c[3].name, "escape");
    EXPECT_EQ(c[4].name, "f11");
    EXPECT_EQ(c[5].kind, K::Steer);
    EXPECT_EQ(c[5].letter, 'q');
    EXPECT_TRUE(c[6].on);
    EXPECT_FALSE(c[7].on);
    EXPECT_EQ(c[8].kind, K::Pointer);
    EXPECT_EQ(c[8].button, 1);
    EXPECT_FLOAT_EQ(c[8].x, -4.5f);
    EXPECT_FLOAT_EQ(c[9].x, -0.1f);
    EXPECT_EQ(c[10].kind, K::Press);
    EXPECT_EQ(c[11].kind, K::Release);
    EXPECT_EQ(c[12].name, "pause");
    EXPECT_EQ(c[13].kind, K::Quit);
    EXPECT_EQ(c[13].line, 16);
    // A script with no commands is a good one.
    EXPECT_TRUE(parseScript("").ok());
    EXPECT_TRUE(parseScript("\n\n# only words\n").ok());
}

TEST(Script, BadLinesNameTheirLine) {
    struct Case {
        const char* text;
        // How the error must begin; the wording after it is free.
        const char* error;
    };
    // 1e39 fits a double but not a float, whose largest value is about 3.4e38, so that row checks
    // the narrower range. The last row's unprintable bytes must come back as question marks; its
    // expected text is split because two question marks and a quote in a row form a trigraph in
    // older C++.
    const std::vector<Case> cases = {
        {"click start", "script:1: the time 'click'"},
        {"\n\n-1 quit", "script:3: the time '-1'"},
        {"nan quit", "script:1:"},
        {"inf quit", "script:1:"},
        {"1x quit", "script:1: the time '1x'"},
        {"1", "script:1: a command is missing"},
        {"2 quit\n1 quit", "script:2: the time goes back ('1' after '2')"},
        {"0 dance", "script:1: unknown command 'dance'"},
        {"0 click", "script:1: 'click' takes"},
        {"0 click fire", "script:1: no button 'fire'"},
        {"0 click level 0", "script:1: level '0'"},
        {"0 click level 101", "script:1: level '101'"},
        {"0 click level 5 6", "script:1: 'click' takes"},
        {"0 click level five", "script:1: level 'five'"},
        {"0 joystick 1", "script:1: 'joystick' takes"},
        {"0 joystick 1.5 0", "script:1: joystick values"},
        {"0 joystick 0 -1.01", "script:1: joystick values"},
        {"0 joystick nan 0", "script:1: joystick values"},
        {"0 key", "script:1: 'key' takes"},
        {"0 key tab", "script:1: no key 'tab'"},
        {"0 steer A", "script:1: steer wants"},
        {"0 steer ab", "script:1: steer wants"},
        {"0 autoplay maybe", "script:1: autoplay wants"},
        {"0 pointer 2 0 0", "script:1: pointer button"},
        {"0 pointer 0 x 0", "script:1: pointer movement"},
        {"0 pointer 0 1e39 0", "script:1: pointer movement"},
        {"0 wheel", "script:1: 'wheel' takes"},
        {"0 wheel 1e300", "script:1: wheel wants"},
        {"0 press start", "script:1: only the jump-button"},
        {"0 quit now", "script:1: 'quit' takes"},
        {"0 quit\n0 key \x01\xff", "script:2: no key '?" "?'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto r = parseScript(c.text);
        EXPECT_FALSE(r.ok());
        // One bad line discards the whole script, even good commands before it, as in "2 quit"
        // followed by "1 quit".
        EXPECT_TRUE(r.commands.empty());
        // rfind with position 0 can match only at the start, so this is a prefix test.
        EXPECT_EQ(r.error.rfind(c.error, 0), 0u) << r.error;
    }
}

TEST(Script, EqualTimesKeepTheirOrder) {
    // "1" and "1.0" are the same time, and a time may repeat though it may not go back.
    auto r = parseScript("1 click start\n1 click hint\n1.0 quit\n");
    ASSERT_TRUE(r.ok());
    ASSERT_EQ(r.commands.size(), 3u);
    EXPECT_EQ(r.commands[1].name, "hint");
}

TEST(Script, AnyBytesGiveAResultNotACrash) {
    // A fixed seed, so a text that fails comes up again on the next run.
    std::mt19937 gen(7);
    // The literal is split after \xff because the next letter, c, is a hex digit and would be read
    // as part of the escape.
    const char raw[] = "0123456789.-e# \t\n\r\x00\xff" "clickstartlevelquitjoystick";
    // The length is passed because of the zero byte inside: built from the pointer alone, the
    // string would end there and lose the letters. The - 1 drops just the closing terminator.
    const std::string alphabet(raw, sizeof raw - 1);
    for (int i = 0; i < 2000; ++i) {
        // Lengths run from 0 to 79, so the empty text comes up too.
        std::string text(gen() % 80, '\0');
        for (auto& ch : text) ch = alphabet[gen() % alphabet.size()];
        auto r = parseScript(text);
        EXPECT_TRUE(r.ok() || r.error.rfind("script:", 0) == 0);
        EXPECT_TRUE(r.ok() || r.commands.empty());
    }
}

TEST(Script, ByteOrderMarkAtTheStartIsSkipped) {
    // Split for the same reason as a hex escape before a digit: \xBF would swallow the 0.
    auto r = parseScript("\xEF\xBB\xBF" "0.1 click start\n1 quit\n");
    ASSERT_TRUE(r.ok()) << r.error;
    ASSERT_EQ(r.commands.size(), 2u);
    EXPECT_EQ(r.commands[0].time, 0.1);
    // The mark takes up no line of its own.
    EXPECT_EQ(r.commands[0].line, 1);
    EXPECT_TRUE(parseScript("\xEF\xBB\xBF").ok());
    // Only at the very start: elsewhere it is bytes of a bad time.
    auto later = parseScript("0 quit\n\xEF\xBB\xBF" "1 quit\n");
    EXPECT_EQ(later.error.rfind("script:2: the time", 0), 0u) << later.error;
}

TEST(Script, LimitsAreKeptAndTheirEdgesRead) {
    // "0 quit #" is 8 bytes, so the filler brings the line to exactly the limit, which the next
    // line confirms.
    const std::string longest = "0 quit #" + std::string(kScriptMaxLineBytes - 8, 'x');
    ASSERT_EQ(longest.size(), kScriptMaxLineBytes);
    std::string manyLines;
    // 200000 lines of 8 bytes come to 1.6 million, far below 16 MiB, so only the line limit is in
    // play.
    for (int i = 0; i < kScriptMaxLines; ++i) manyLines += "0 key c\n";
    struct Case {
        std::string text;
        const char* error;  // empty: read
    };
    // Limits are tried at the edge and just past it. A carriage return counts towards the length,
    // so the longest line followed by "\r\n" is one byte over. The row of spaces has exactly the
    // largest size and fails only as a line; the last row breaks both the size and line limits,
    // and the size must be the one reported.
    const std::vector<Case> cases = {
        {longest + "\n", ""},
        {longest + "\r\n1 quit", "script:1: the line is longer than 1024 bytes"},
        {"0 quit\n" + longest + "y", "script:2: the line is longer than 1024 bytes"},
        {std::string(100000, '\0'), "script:1: the line is longer"},
        {manyLines, ""},
        {manyLines + "0 quit", "script: more than 200000 lines"},
        {std::string(kScriptMaxLines + 1, '\n'), "script: more than 200000 lines"},
        {std::string(kScriptMaxBytes, ' '), "script:1: the line is longer"},
        {std::string(kScriptMaxBytes / 2, '\n') + std::string(kScriptMaxBytes / 2 + 1, '\n'), "script: more than 16 MiB"},
    };
    for (const auto& c : cases) {
        // Cut short because some of these texts run to megabytes.
        SCOPED_TRACE(c.text.substr(0, 30));
        const ScriptResult r = parseScript(c.text);
        if (*c.error == '\0') {
            EXPECT_TRUE(r.ok()) << r.error;
        } else {
            EXPECT_EQ(r.error.rfind(c.error, 0), 0u) << r.error;
            EXPECT_TRUE(r.commands.empty());
            EXPECT_EQ(r.error.find('\n'), std::string::npos);
        }
    }
}

namespace {

// Runs a shell command line; its exit code, and stderr in `err`.
int shell(const std::string& cmd, std::string& err) {
    // The process id keeps test processes running side by side from sharing the file.
    const std::string errFile = ::testing::TempDir() + "pw-script-err-" + std::to_string(::getpid());
    // In a pipeline the redirection binds to the last command, the game, so anything "yes" says
    // when its pipe closes is not collected. The exit status is the last command's as well.
    const int st = std::system((cmd + " 2>" + errFile).c_str());
    std::ifstream in(errFile);
    std::stringstream ss;
    ss << in.rdbuf();
    err = ss.str();
    std::remove(errFile.c_str());
    // -1 if the shell did not exit normally, which matches no expected code.
    return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

}  // namespace

TEST(ScriptStreams, EndlessStreamsAreRefusedAtOnceInOneLine) {
    const std::string game = std::string(PW_BINARY_DIR) + "/pondwords --headless --data-dir " + ::testing::TempDir() +
                             "pw-script-nodata-" + std::to_string(::getpid());
    struct Case {
        std::string cmd;
        const char* firstLine;
    };
    const std::vector<Case> cases = {
        {game + " --script /dev/zero", "script:1: the line is longer than 1024 bytes"},
        {"yes '0.1 joystick 0 0' | " + game + " --script -", "script: more than 200000 lines"},
        {"yes '' | " + game + " --script -", "script: more than 200000 lines"},
        {"yes '# just talk' | " + game + " --script -", "script: more than 200000 lines"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cmd);
        std::string err;
        const auto t0 = std::chrono::steady_clock::now();
        EXPECT_EQ(shell(c.cmd, err), 2);
        // Well under a second on a desktop; generous for a loaded machine and the sanitisers.
        EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count(), 10.0);
        EXPECT_EQ(err.rfind(c.firstLine, 0), 0u) << err;
        // One newline in all: the error is a single finished line with nothing after it.
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    }
}

// Forks by hand rather than using shell(), so the memory cap can be set in the child between fork
// and exec.
TEST(ScriptStreams, TheZeroDeviceEndsAtOnceInBoundedMemory) {
    if (!pw::test::kFork) GTEST_SKIP() << pw::test::kNoFork;
    // Both strings are built before the fork, leaving the child only system calls to make.
    const std::string binary = std::string(PW_BINARY_DIR) + "/pondwords";
    const std::string data = ::testing::TempDir() + "pw-script-nodata-" + std::to_string(::getpid());
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
#ifndef __SANITIZE_ADDRESS__
        // The game gets 100 MB of data memory: reading the stream whole would run out of it.
        // (The sanitiser's shadow memory counts as data too: there the exit code says enough.)
        const rlimit cap{100u << 20, 100u << 20};
        // The limit holds for the child alone and stays in force across exec. Soft and hard values
        // are equal, so the game cannot simply raise it.
        setrlimit(RLIMIT_DATA, &cap);
#endif
        const int quiet = open("/dev/null", O_WRONLY);
        dup2(quiet, 2);
        // The argument list must end in a null pointer; the cast gives it pointer type, which a
        // variadic call cannot work out for itself.
        execl(binary.c_str(), binary.c_str(), "--headless", "--data-dir", data.c_str(), "--script", "/dev/zero",
              static_cast<char*>(nullptr));
        // Reached only if exec fails. _exit skips the exit handlers and buffers copied from the
        // test process, and 127 cannot pass for the expected 2.
        _exit(127);
    }
    int st = 0;
    ASSERT_EQ(waitpid(pid, &st, 0), pid);
    // Checked before the exit code, which has meaning only for a normal exit; a game killed for
    // want of memory would show its signal here.
    ASSERT_TRUE(WIFEXITED(st)) << "ended by signal " << WTERMSIG(st);
    EXPECT_EQ(WEXITSTATUS(st), 2);
}
