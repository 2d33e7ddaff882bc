/*
 * Turns a running session into one line of progress text and keeps that line current on a
 * terminal. An update passes its throttle, collects a StatusInfo from the session and the game's
 * globals, formats it for the present terminal width, stores it in shown_ and draws it over the
 * old one. shown_ ties the calls together: printing a lasting line or ending the display empties
 * it, which changes how the next line or update behaves. Text is measured in columns rather than
 * bytes, because Arabic meanings are part of the line. Separate helpers decide whether a status
 * line is wanted and find a writable log file.
 */
#include "status_line.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "app/options.h"
#include "app/session.h"
#include "game/globals.h"

namespace pw {

namespace {

// The next code point of UTF-8 text from i on; i moves past it. A stray byte counts as one
// character of its own.
char32_t nextCodePoint(std::string_view s, size_t& i) {
    const auto b = static_cast<unsigned char>(s[i++]);
    // The lead byte tells how many bytes follow. For D8 A8, 0xd8 gives one more byte and the bits
    // 0x18; then 0x18 << 6 | 0x28 is U+0628.
    int more = b >= 0xf0 ? 3 : b >= 0xe0 ? 2 : b >= 0xc0 ? 1 : 0;
    char32_t c = more == 3 ? b & 0x07 : more == 2 ? b & 0x0f : more == 1 ? b & 0x1f : b;
    // Stops at the first byte that is not a continuation, so a sequence cut short does not swallow
    // the character after it.
    for (; more > 0 && i < s.size() && (static_cast<unsigned char>(s[i]) & 0xc0) == 0x80; --more)
        c = (c << 6) | (static_cast<unsigned char>(s[i++]) & 0x3f);
    return c;
}

// Marks drawn over the character before them, and the invisible direction marks. The
// dictionary holds English and Arabic only, so wide characters need no rule.
bool takesNoColumn(char32_t c) {
    return (c >= 0x0300 && c <= 0x036f) || (c >= 0x0610 && c <= 0x061a) || (c >= 0x064b && c <= 0x065f) ||
           c == 0x0670 || (c >= 0x06d6 && c <= 0x06dc) || (c >= 0x06df && c <= 0x06e4) || c == 0x06e7 ||
           c == 0x06e8 || (c >= 0x06ea && c <= 0x06ed) || (c >= 0x200b && c <= 0x200f) ||
           (c >= 0xfe00 && c <= 0xfe0f);
}

// The longest start of s that fits in the columns.
std::string fitColumns(const std::string& s, int columns) {
    int used = 0;
    size_t i = 0;
    while (i < s.size()) {
        size_t next = i;
        const int w = takesNoColumn(nextCodePoint(s, next)) ? 0 : 1;
        // Tested before i moves on, so the cut falls between code points. Marks of width 0 still
        // pass when the columns are full and stay with their letter.
        if (used + w > columns) break;
        used += w;
        i = next;
    }
    return s.substr(0, i);
}

std::string clockTime(double seconds) {
    // Negative times count as 0 and fractions are dropped: 125.9 gives 2:05, 3725 gives 1:02:05.
    const long t = long(std::max(0.0, seconds));
    char buf[32];
    if (t >= 3600)
        std::snprintf(buf, sizeof buf, "%ld:%02ld:%02ld", t / 3600, t / 60 % 60, t % 60);
    else
        std::snprintf(buf, sizeof buf, "%ld:%02ld", t / 60, t % 60);
    return buf;
}

bool canWrite(const std::string& dir, const std::string& file, std::string& reason) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    // The error code is tested, not the return value, which is also false when the folder already
    // exists.
    if (ec) {
        reason = dir + ": " + ec.message();
        return false;
    }
    // Without O_TRUNC an existing log keeps its contents; a missing one is created empty and
    // stays.
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        reason = file + ": " + std::strerror(errno);
        return false;
    }
    ::close(fd);
    return true;
}

}  // namespace

int textColumns(std::string_view utf8) {
    int n = 0;
    for (size_t i = 0; i < utf8.size();)
        if (!takesNoColumn(nextCodePoint(utf8, i))) ++n;
    return n;
}

std::string formatStatus(const StatusInfo& s, int columns) {
    const int width = std::max(1, columns - 1);
    // The bar: the share of the --words target won, or of the way to the last word.
    double done = 0.0;
    if (s.target > 0)
        done = double(s.won) / s.target;
    else if (s.allWon)
        done = 1.0;
    else if (s.word > 0)
        done = double(s.word - 1) / kLastWord;
    // Wins beyond the target would otherwise make n - filled negative in the bar, and its cast to
    // size_t huge.
    done = std::clamp(done, 0.0, 1.0);
    auto bar = [done](int n) {
        // The small addition keeps a product just under a whole number from losing a cell. On word
        // 34, 33/99 of 10 cells fills 3.
        const int filled = int(done * n + 1e-9);
        return "[" + std::string(size_t(filled), '#') + std::string(size_t(n - filled), '-') + "]";
    };

    // Each part in full and in brief; a narrow terminal gets the brief forms, and what
    // still does not fit is cut at the end.
    struct Part {
        std::string full, brief;
    };
    std::vector<Part> parts;
    const std::string won = std::to_string(s.won) + (s.target > 0 ? "/" + std::to_string(s.target) : "");
    parts.push_back({"won " + won, won + " won"});
    if (s.allWon) {
        parts.push_back({"all words won", "all won"});
    } else if (s.word < 0) {
        parts.push_back({"waiting for the start", "waiting"});
    } else {
        const std::string meaning = s.arabic.empty() ? "" : " " + s.arabic;
        parts.push_back({"word " + std::to_string(s.word) + "/" + std::to_string(kLastWord) + " \"" + s.english +
                             "\"" + meaning,
                         std::to_string(s.word) + " " + s.english + meaning});
    }
    parts.push_back({std::to_string(s.points) + " points", std::to_string(s.points) + " pts"});
    parts.push_back({"hearts " + std::to_string(s.hearts), "hearts " + std::to_string(s.hearts)});
    std::string speed;
    if (s.speed > 0.0) {
        char buf[32];
        // The limit is 9.95 because %.1f would round anything above it to 10.0: 9.94 shows as
        // 9.9x, 9.96 as 10x.
        std::snprintf(buf, sizeof buf, s.speed < 9.95 ? " %.1fx" : " %.0fx", s.speed);
        speed = buf;
    }
    parts.push_back({"game " + clockTime(s.gameSeconds) + speed, clockTime(s.gameSeconds) + speed});

    auto join = [&](bool brief) {
        // The full bar grows with the terminal: 10 cells at width 79, 15 at 120, 20 from 160 on.
        std::string line = bar(brief ? 5 : std::clamp(width / 8, 10, 20));
        for (size_t i = 0; i < parts.size(); ++i) line += (i ? " | " : " ") + (brief ? parts[i].brief : parts[i].full);
        return line;
    };
    std::string line = join(false);
    if (textColumns(line) > width) line = join(true);
    return fitColumns(line, width);
}

bool wantsStatusLine(const Options& o) {
    if (!o.headless || !o.autoplay || !::isatty(STDOUT_FILENO)) return false;
    const char* term = std::getenv("TERM");
    if (!term || !term[0] || std::strcmp(term, "dumb") == 0) return false;
    // A log asked for on a terminal's stderr would break into the line: today's output then.
    return !(o.logFile == "-" && ::isatty(STDERR_FILENO));
}

std::string terminalLogFile(std::string& reason) {
    auto under = [](const char* xdg, const char* homeFolder) -> std::string {
        const char* x = std::getenv(xdg);
        if (x && x[0] == '/') return std::string(x) + "/pondwords";  // relative values are to be ignored
        const char* home = std::getenv("HOME");
        if (home && home[0]) return std::string(home) + homeFolder + "/pondwords";
        return {};
    };
    std::vector<std::string> reasons;
    // The state folder comes first; the cache folder is tried only if the first has no path or
    // fails. reason is left untouched on success.
    for (const std::string& dir : {under("XDG_STATE_HOME", "/.local/state"), under("XDG_CACHE_HOME", "/.cache")}) {
        if (dir.empty()) continue;
        const std::string file = dir + "/headless.log";
        std::string why;
        if (canWrite(dir, file, why)) return file;
        reasons.push_back(why);
    }
    if (reasons.empty()) {
        reason = "neither XDG_STATE_HOME, XDG_CACHE_HOME nor HOME is set";
    } else {
        // Emptied first, since the loop takes an empty reason to mean that no separator is needed
        // yet.
        reason.clear();
        for (const auto& r : reasons) reason += (reason.empty() ? "" : "; ") + r;
    }
    return {};
}

StatusLine::StatusLine(std::FILE* out)
    : out_(out), fd_(::fileno(out)), startedAt_(std::chrono::steady_clock::now()) {}

// Asked again at each redraw, so a resized terminal is followed. COLUMNS serves when the terminal
// reports no width, and 80 when that is unusable too.
int StatusLine::columns() const {
    winsize ws{};
    if (::ioctl(fd_, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0) return ws.ws_col;
    if (const char* c = std::getenv("COLUMNS")) {
        const int n = std::atoi(c);
        if (n > 0 && n < 10000) return n;
    }
    return 80;
}

void StatusLine::draw() {
    // The new text goes over the old from column one; the clear afterwards removes what a longer
    // old line left behind.
    std::fprintf(out_, "\r%s\033[K", shown_.c_str());
    // No newline ends the line, so buffered output could hold it back without this flush.
    std::fflush(out_);
}

void StatusLine::line(const std::string& text) {
    // Over the status line when one is shown; it comes back, up to date, at the next update.
    std::fprintf(out_, shown_.empty() ? "%s\n" : "\r%s\033[K\n", text.c_str());
    std::fflush(out_);
    // An empty shown_ also lets the next update through its 100 ms limit, so the status returns
    // without delay.
    shown_.clear();
}

StatusInfo StatusLine::gather(Session& session) const {
    StatusInfo s;
    s.won = session.wordsWon();
    s.target = session.options().words.value_or(0);
    s.gameSeconds = session.runtime().time().unscaledTime;
    const double real = std::chrono::duration<double>(std::chrono::steady_clock::now() - startedAt_).count();
    // Over a very short span the ratio would swing wildly; until then speed stays 0 and
    // formatStatus leaves it out. 30 game seconds in 2 real ones give 15.
    if (real > 0.25) s.speed = s.gameSeconds / real;
    const Globals* g = Globals::instance.get();
    // Without globals, word stays -1 and the line says it is waiting.
    if (!g) return s;
    s.points = g->points;
    // curHeart runs opposite to the hearts shown: -1 gives 3, 2 gives 0.
    s.hearts = std::clamp(2 - GlobalsProbe::curHeart(*g), 0, 3);
    s.allWon = g->winAllPannel && g->winAllPannel->activeInHierarchy();
    const int n = GlobalsProbe::chosenWordOrder(*g);
    const auto& words = GlobalsProbe::words(*g);
    const auto& meanings = GlobalsProbe::meanings(*g);
    // An index outside the list leaves word at -1. The meanings are checked separately, so a
    // shorter list only drops the Arabic.
    if (n >= 0 && size_t(n) < words.size()) {
        s.word = n;
        s.english = words[size_t(n)];
        if (size_t(n) < meanings.size()) s.arabic = meanings[size_t(n)];
    }
    return s;
}

void StatusLine::update(Session& session, bool force) {
    if (ended_) return;
    const auto now = std::chrono::steady_clock::now();
    if (!force && !shown_.empty() && now - drawnAt_ < std::chrono::milliseconds(100)) return;
    drawnAt_ = now;
    shown_ = formatStatus(gather(session), columns());
    draw();
}

void StatusLine::end(Session& session) {
    if (ended_) return;
    // Forced, so the final state is shown whatever the throttle says, and done before ended_ is
    // set, after which update returns at once.
    update(session, true);
    std::fputs("\n", out_);
    std::fflush(out_);
    ended_ = true;
    shown_.clear();
}

}  // namespace pw
