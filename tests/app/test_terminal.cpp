// The headless run as a person sees it in a terminal (through a pseudo-terminal), and as a
// script sees it through a pipe.
#include <gtest/gtest.h>

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "app/status_line.h"
#include "tests/platform_limits.h"

namespace fs = std::filesystem;

namespace {

const std::string kBinary = PW_BINARY_DIR "/pondwords";

// A file that cannot be opened reads as an empty string, so a missing log shows up as a failed
// comparison in the tests.
std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

struct PtyRun {
    // Stays -1 when the fork fails or the child is ended by a signal, so it can't be mistaken for
    // a real exit status.
    int exitCode = -1;
    std::string output;
};

// Runs pondwords on a pseudo-terminal `columns` wide, with only the given environment.
PtyRun runOnTerminal(const std::vector<std::string>& args, const std::map<std::string, std::string>& env,
                     int columns) {
    std::vector<std::string> argStore = {kBinary};
    argStore.insert(argStore.end(), args.begin(), args.end());
    std::vector<std::string> envStore;
    for (const auto& [k, v] : env) envStore.push_back(k + "=" + v);
    // The sanitizer build needs its settings in the child too.
    for (const char* keep : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"})
        if (const char* v = std::getenv(keep)) envStore.push_back(std::string(keep) + "=" + v);
    // These arrays point into the strings of argStore and envStore, so both stores must be
    // complete by now and outlive the execve call. Each array ends in a null pointer, as execve
    // requires.
    std::vector<char*> argv, envp;
    for (auto& a : argStore) argv.push_back(a.data());
    for (auto& e : envStore) envp.push_back(e.data());
    argv.push_back(nullptr);
    envp.push_back(nullptr);

    PtyRun r;
    winsize ws{};
    ws.ws_col = static_cast<unsigned short>(columns);
    ws.ws_row = 24;
    int master = -1;
    // The child gets the terminal as its stdin, stdout and stderr, so both output streams arrive
    // mixed on the one master descriptor.
    const pid_t pid = forkpty(&master, nullptr, nullptr, &ws);
    if (pid < 0) return r;
    if (pid == 0) {
        execve(argv[0], argv.data(), envp.data());
        // Reached only if execve failed. _exit leaves without running the test program's own exit
        // handlers or flushing its copied buffers a second time.
        _exit(127);
    }
    char buf[4096];
    for (;;) {
        pollfd p{master, POLLIN, 0};
        // Only a guard against a hung child: a run here takes well under a second.
        if (poll(&p, 1, 120000) <= 0) {
            // The limit is on each wait for more output, not on the whole run. After the kill,
            // waitpid reports a signal rather than an exit, so exitCode stays -1 and the caller's
            // check fails.
            kill(pid, SIGKILL);
            break;
        }
        const ssize_t n = read(master, buf, sizeof buf);
        if (n > 0) r.output.append(buf, size_t(n));
        else if (n < 0 && errno == EINTR) continue;
        else break;  // EIO once the child has closed the terminal
    }
    close(master);
    int st = 0;
    // Reaps the child in every case, also after a kill, so that none is left as a zombie.
    if (waitpid(pid, &st, 0) == pid && WIFEXITED(st)) r.exitCode = WEXITSTATUS(st);
    return r;
}

// What stays on the screen, and every state a status line was drawn in: the terminal turns
// each newline into a carriage return and a newline, and the status line is rewritten
// after a carriage return and ends with "clear to the end of the line".
struct Screen {
    std::vector<std::string> lines;     // the lines that stay
    std::vector<std::string> statuses;  // each drawing of the status line
    // Empty pieces are left out. Text that was later overwritten is still here, which is why the
    // search for stray log lines uses this and not lines.
    std::vector<std::string> pieces;    // everything written between carriage returns and newlines
};

// Splits raw terminal output at its line ends. For example "\rA\033[K\rB\033[K\r\n" gives statuses
// {A}, lines {B} and pieces {A, B}: the drawing of B is closed by a newline, so it stays on the
// screen and counts as a line.
Screen readScreen(const std::string& out) {
    Screen s;
    std::string piece;
    const std::string clear = "\033[K";
    auto endPiece = [&](bool newline) {
        // The size test must come first: for a shorter piece the subtraction would wrap round and
        // compare would throw.
        const bool isStatus = piece.size() >= clear.size() && piece.compare(piece.size() - clear.size(), clear.size(), clear) == 0;
        std::string text = isStatus ? piece.substr(0, piece.size() - clear.size()) : piece;
        // A bare "clear" with no text is recorded too, as an empty status, so a test that wants no
        // statuses notices it as well.
        if (isStatus && !newline) s.statuses.push_back(text);
        if (newline && !text.empty()) s.lines.push_back(text);
        if (!text.empty()) s.pieces.push_back(text);
        piece.clear();
    };
    for (size_t i = 0; i < out.size(); ++i) {
        // The pair has to be tested before the lone carriage return. Otherwise the text would be
        // closed as overwritten and never reach lines.
        if (out[i] == '\r' && i + 1 < out.size() && out[i + 1] == '\n') {
            endPiece(true);
            ++i;
        } else if (out[i] == '\r') {
            endPiece(false);
        } else if (out[i] == '\n') {
            endPiece(true);
        } else {
            piece += out[i];
        }
    }
    // Text left without a line end goes to pieces, and to statuses if it ends in the clear
    // sequence, but not to lines.
    if (!piece.empty()) endPiece(false);
    return s;
}

// An empty string is refused, so the callers need no check of their own for a missing number.
bool allDigits(std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// "<seconds with three decimals> <text>", the debug log's format.
bool isLogLine(const std::string& l) {
    // In "0.000 seed 5" the dot is at 1, the three decimals fill 2 to 4 and the space is at 5. The
    // length test keeps the last index inside the string.
    const size_t dot = l.find('.');
    return dot != std::string::npos && allDigits(std::string_view(l).substr(0, dot)) && l.size() > dot + 4 &&
           allDigits(std::string_view(l).substr(dot + 1, 3)) && l[dot + 4] == ' ';
}

// won word N "word" points P
bool isWonLine(const std::string& l) {
    // Traced for: won word 1 "s" points -5. The head takes 9 characters, q1 is 10 (the space
    // before the quote) and q2 is 13, so the word is the 1 character at 12. What follows " points
    // " may carry one minus sign, since a score can be negative, and must then be digits to the
    // end.
    const std::string head = "won word ";
    if (l.rfind(head, 0) != 0) return false;
    // When the opening quote is missing, q2 takes over npos from q1, so one test of q2 covers
    // both.
    const size_t q1 = l.find(" \"", head.size()), q2 = q1 == std::string::npos ? q1 : l.find('"', q1 + 2);
    if (q2 == std::string::npos || !allDigits(std::string_view(l).substr(head.size(), q1 - head.size()))) return false;
    const std::string_view word = std::string_view(l).substr(q1 + 2, q2 - q1 - 2);
    if (word.empty() || !std::all_of(word.begin(), word.end(), [](char c) { return c >= 'a' && c <= 'z'; }))
        return false;
    std::string_view rest = std::string_view(l).substr(q2 + 1);
    if (rest.rfind(" points ", 0) != 0) return false;
    rest.remove_prefix(8);
    if (!rest.empty() && rest[0] == '-') rest.remove_prefix(1);
    return allDigits(rest);
}

int countMatching(const std::vector<std::string>& v, bool (*match)(const std::string&)) {
    int n = 0;
    for (const auto& l : v) n += match(l) ? 1 : 0;
    return n;
}

class Terminal : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the final name over the X's, so this must be a writable array and not a
        // pointer to a literal.
        char tmpl[] = "/tmp/pw-terminal-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        // A plain file where a folder is expected: nothing can be created beneath it, whatever
        // rights the test runs with.
        std::ofstream(dir / "a-file") << "not a folder\n";
    }
    void TearDown() override {
        // With an error code, remove_all reports failure there instead of throwing out of the
        // teardown.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    fs::path dir;
};

}  // namespace

TEST_F(Terminal, AutoplayShowsTheStatusLineAndTheWonWordsAndKeepsTheLogOff) {
    if (!pw::test::kFork) GTEST_SKIP() << pw::test::kNoFork;
    const std::string home = (dir / "home").string(), file = (dir / "a-file").string();
    const std::string state = (dir / "state").string(), cache = (dir / "cache").string();
    const std::string ownLog = (dir / "own.log").string();
    struct Case {
        const char* label;
        std::vector<std::string> args;
        std::map<std::string, std::string> env;
        int columns;
        std::string firstLine;  // empty: no line before the first won word
        std::string logFile;    // where the debug log is found
    };
    // The rows walk through the fallbacks for the log's folder. In the third, HOME is usable, yet
    // the cache folder is expected: a set but unusable XDG_STATE_HOME does not lead back to the
    // home folder's state. In the fourth only the start of the message is compared, as the reason
    // in brackets may vary.
    const std::vector<Case> cases = {
        {"the state folder", {}, {{"HOME", home}, {"XDG_STATE_HOME", state}}, 120,
         "debug log: " + state + "/pondwords/headless.log", state + "/pondwords/headless.log"},
        {"the home folder's state", {}, {{"HOME", home}}, 100,
         "debug log: " + home + "/.local/state/pondwords/headless.log", home + "/.local/state/pondwords/headless.log"},
        {"the cache folder when the state folder cannot be made", {},
         {{"HOME", home}, {"XDG_STATE_HOME", file}, {"XDG_CACHE_HOME", cache}}, 120,
         "debug log: " + cache + "/pondwords/headless.log", cache + "/pondwords/headless.log"},
        {"no folder at all", {}, {{"HOME", file}, {"XDG_STATE_HOME", file}, {"XDG_CACHE_HOME", file}}, 120,
         "pondwords: no debug log this run (", ""},
        {"a narrow terminal", {}, {{"HOME", home}}, 40, "debug log: " + home + "/.local/state/pondwords/headless.log",
         home + "/.local/state/pondwords/headless.log"},
        {"a log file asked for", {"--log", ownLog}, {{"HOME", home}}, 120, "", ownLog},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // These arguments fix what is checked below: two words give two won lines and the "1/2"
        // and "2/2" counts, and the seed appears in the log's first line.
        std::vector<std::string> args = {"--headless", "--autoplay", "--words", "2", "--seed", "5", "--data-dir",
                                         (dir / "data").string()};
        args.insert(args.end(), c.args.begin(), c.args.end());
        auto env = c.env;
        env["TERM"] = "xterm";
        const PtyRun r = runOnTerminal(args, env, c.columns);
        ASSERT_EQ(r.exitCode, 0) << r.output;
        const Screen s = readScreen(r.output);
        ASSERT_FALSE(s.lines.empty()) << r.output;
        if (c.firstLine.empty())
            EXPECT_TRUE(isWonLine(s.lines[0])) << s.lines[0];
        else
            EXPECT_EQ(s.lines[0].rfind(c.firstLine, 0), 0u) << s.lines[0];
        EXPECT_EQ(countMatching(s.lines, isWonLine), 2) << r.output;
        EXPECT_EQ(s.lines.back().rfind("stopped after ", 0), 0u) << r.output;
        EXPECT_NE(s.lines.back().find("2 words won"), std::string::npos) << s.lines.back();
        // Searches the overwritten text too, so a log line that flashed up and was then covered by
        // the status would still be found.
        EXPECT_EQ(countMatching(s.pieces, isLogLine), 0) << r.output;

        ASSERT_FALSE(s.statuses.empty()) << r.output;
        // Gathered over all drawings, since a single one shows only one moment: "1/2" can be seen
        // only between the first and the second win.
        bool sawWord = false, sawTarget = false;
        for (const auto& st : s.statuses) {
            EXPECT_LT(pw::textColumns(st), c.columns) << st;
            sawWord = sawWord || st.find("س") != std::string::npos;  // word 1's meaning
            sawTarget = sawTarget || st.find("1/2") != std::string::npos;
        }
        EXPECT_TRUE(sawWord) << r.output;
        EXPECT_TRUE(sawTarget) << r.output;
        // The last status stays as a line of its own, above the summary.
        ASSERT_GE(s.lines.size(), 2u);
        // The final drawing ends with a newline, so readScreen files it under lines, second from
        // the end, and not under statuses.
        EXPECT_NE(s.lines[s.lines.size() - 2].find("2/2"), std::string::npos) << r.output;

        if (!c.logFile.empty()) {
            const std::string log = slurp(c.logFile);
            EXPECT_EQ(log.rfind("0.000 seed 5 (replay with --seed 5)\n", 0), 0u) << log.substr(0, 200);
            EXPECT_NE(log.find("Wella you Win This Word"), std::string::npos);
            // Two rows log to the same path under home. Without this, the later one could pass on
            // the file the earlier one left.
            fs::remove(c.logFile);
        }
        // Each row expects to begin at word 1, so nothing stored by one run may reach the next.
        fs::remove_all(dir / "data");
    }
}

TEST_F(Terminal, WithoutTheBuiltInPlayerOrWithTheLogOnTheTerminalTheOutputIsAsBefore) {
    if (!pw::test::kFork) GTEST_SKIP() << pw::test::kNoFork;
    struct Case {
        const char* label;
        std::vector<std::string> args;
        std::string term;
    };
    // Each row takes away one condition for the status line: a log kept off the terminal, the
    // built-in player, or a capable terminal.
    const std::vector<Case> cases = {
        {"the log on stderr by choice", {"--autoplay", "--words", "1", "--log", "-"}, "xterm"},
        {"no built-in player", {"--seconds", "1"}, "xterm"},
        {"a dumb terminal", {"--autoplay", "--words", "1"}, "dumb"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        std::vector<std::string> args = {"--headless", "--seed", "5", "--data-dir", (dir / "data").string()};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const PtyRun r = runOnTerminal(args, {{"HOME", (dir / "home").string()}, {"TERM", c.term}}, 80);
        ASSERT_EQ(r.exitCode, 0) << r.output;
        const Screen s = readScreen(r.output);
        EXPECT_TRUE(s.statuses.empty()) << r.output;
        // Looks at the raw output, so any escape sequence fails the test, not just the clear that
        // readScreen knows.
        EXPECT_EQ(r.output.find('\033'), std::string::npos);
        EXPECT_GT(countMatching(s.lines, isLogLine), 10);
        EXPECT_EQ(s.lines[0], "0.000 seed 5 (replay with --seed 5)");
        // The log went to the terminal, so no folder for it may have been made under home.
        EXPECT_FALSE(fs::exists(dir / "home" / ".local" / "state" / "pondwords"));
        fs::remove_all(dir / "data");
    }
}

// Scripts read the won-word lines and the summary: through a pipe they are all there is on
// stdout, and stderr carries the debug log, whatever the pace.
TEST_F(Terminal, PipedOutputIsThePlainLines) {
    for (const char* pace : {"", " --pace real --seconds 0.3", " --pace fast"}) {
        SCOPED_TRACE(pace);
        // The shell sends the two streams to separate files, which a pseudo-terminal could not
        // keep apart. Here env adds to the inherited environment, whereas runOnTerminal replaces
        // it.
        const std::string cmd = "env HOME=" + (dir / "home").string() + " TERM=xterm " + kBinary +
                                " --headless --autoplay --words 2 --seed 5 --data-dir " + (dir / "data").string() +
                                pace + " >" + (dir / "out").string() + " 2>" + (dir / "err").string();
        const int st = std::system(cmd.c_str());
        ASSERT_TRUE(WIFEXITED(st));
        ASSERT_EQ(WEXITSTATUS(st), 0) << slurp(dir / "err");
        std::vector<std::string> out, err;
        std::istringstream o(slurp(dir / "out")), e(slurp(dir / "err"));
        for (std::string l; std::getline(o, l);) out.push_back(l);
        for (std::string l; std::getline(e, l);) err.push_back(l);
        // The run limited to 0.3 seconds at real pace ends before a word is won, so it prints the
        // summary alone. The others print two won lines and the summary, three in all.
        const bool short_ = std::string(pace).find("--seconds") != std::string::npos;
        ASSERT_EQ(out.size(), short_ ? 1u : 3u) << slurp(dir / "out");
        if (!short_) {
            EXPECT_EQ(out[0].rfind("won word 1 \"s\" points ", 0), 0u) << out[0];
            EXPECT_TRUE(isWonLine(out[1])) << out[1];
        }
        EXPECT_EQ(out.back().rfind("stopped after ", 0), 0u) << out.back();
        // Neither a carriage return nor an escape may reach a script, even though TERM names a
        // capable terminal: what counts is that stdout is a file.
        EXPECT_EQ(slurp(dir / "out").find_first_of("\r\033"), std::string::npos);
        ASSERT_FALSE(err.empty());
        EXPECT_EQ(err[0], "0.000 seed 5 (replay with --seed 5)");
        // Equal counts mean that every line on stderr has the log's format, with no other message
        // among them.
        EXPECT_EQ(countMatching(err, isLogLine), int(err.size()));
        EXPECT_FALSE(fs::exists(dir / "home" / ".local" / "state" / "pondwords"));
        fs::remove_all(dir / "data");
    }
}
