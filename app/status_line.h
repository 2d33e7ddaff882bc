#pragma once
// A headless run watched in a terminal: one status line rewritten in place, with the lines
// worth keeping (won words, the summary) printed above it. Only carriage return and "clear
// to the end of the line" are sent, so any terminal short of a dumb one shows it.
#include <chrono>
#include <cstdio>
#include <string>
#include <string_view>

namespace pw {

struct Options;
class Session;

struct StatusInfo {
    int word = -1;           // the word on; -1 before the first level start
    std::string english;
    std::string arabic;
    int won = 0;
    int target = 0;          // the --words target; 0: play to the last word
    int hearts = 3;
    int points = 0;
    bool allWon = false;
    double gameSeconds = 0.0;
    double speed = 0.0;      // game seconds per real second; 0 while not yet known
};

// The words of the dictionary a run can win: 1 to 99.
constexpr int kLastWord = 99;

// The line for a terminal `columns` wide, cut to columns - 1 so that it never wraps (a
// wrapped line could not be rewritten with a carriage return).
std::string formatStatus(const StatusInfo& s, int columns);
// Columns taken by UTF-8 text: one a character, none for Arabic vowel marks and other
// combining marks.
int textColumns(std::string_view utf8);

// A headless autoplay run, standard output a terminal that can clear a line, and the
// debug log not bound for that same terminal.
bool wantsStatusLine(const Options& o);

// The log file of a terminal run: headless.log in the state folder ($XDG_STATE_HOME or
// ~/.local/state), or in the cache folder when that cannot be written. Empty, with the
// reason, when neither can.
std::string terminalLogFile(std::string& reason);

class StatusLine {
public:
    explicit StatusLine(std::FILE* out);
    StatusLine(const StatusLine&) = delete;
    StatusLine& operator=(const StatusLine&) = delete;

    // A line that stays, above the status line.
    void line(const std::string& text);
    // Redraws from the session's state, at most ten times a real second unless forced.
    void update(Session& session, bool force = false);
    // Leaves the last status as a line of its own; later lines print plainly.
    void end(Session& session);

private:
    StatusInfo gather(Session& session) const;
    void draw();
    int columns() const;

    std::FILE* out_;
    int fd_;
    std::string shown_;  // the status line now on screen; empty when none
    bool ended_ = false;
    std::chrono::steady_clock::time_point startedAt_;
    std::chrono::steady_clock::time_point drawnAt_{};
};

}  // namespace pw
