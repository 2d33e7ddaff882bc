/*
 * Turns lines of text into a list of timed commands, or into one error naming the first bad line.
 * loadScript gets the text from a file or standard input and hands it to parseScript, which cuts
 * it into lines, drops what follows a '#', splits the rest into words, checks the time and leaves
 * the verb and its arguments to command. The result is all or nothing: at the first fault the
 * commands gathered so far are thrown away.
 */
#include "script.h"
#include "number_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>

namespace pw {

namespace {

bool number(std::string_view s, double& out) { return readFiniteNumber(s, out); }

// from_chars stops at the first character that does not fit, so the end must be reached too: "7"
// passes, "7.5" and "7x" do not. A value too large for an int fails through ec.
bool wholeNumber(std::string_view s, int& out) {
    if (s.empty()) return false;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
}

// A token as it may be shown in an error line: printable, and short.
std::string shown(std::string_view s) {
    std::string out = "'";
    // Bytes are masked one by one, so a two-byte UTF-8 letter shows as two question marks.
    for (char c : s.substr(0, 40)) {
        unsigned char u = static_cast<unsigned char>(c);
        out += (u < 0x20 || u >= 0x7f) ? '?' : c;
    }
    if (s.size() > 40) out += "...";
    return out + "'";
}

// The words are views into the text given to parseScript and last only as long as it does. A
// carriage return counts as a blank, so lines ending in CR LF read the same.
std::vector<std::string_view> tokens(std::string_view line) {
    std::vector<std::string_view> out;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
        size_t j = i;
        while (j < line.size() && line[j] != ' ' && line[j] != '\t' && line[j] != '\r') ++j;
        if (j > i) out.push_back(line.substr(i, j - i));
        i = j;
    }
    return out;
}

// Reads one command from its words; an empty result means success.
std::string command(const std::vector<std::string_view>& w, ScriptCommand& c) {
    using K = ScriptCommand::Kind;
    // The caller must have at least two words ready: w[0] is the time, and size() - 2 would wrap
    // round on fewer.
    const std::string_view verb = w[1];
    const size_t args = w.size() - 2;
    // Empty when the count fits. Branches call it before reading a fixed set of arguments, as
    // those words exist only then.
    auto want = [&](size_t n, const char* form) -> std::string {
        if (args == n) return {};
        std::string m("'");
        m += verb;
        m += "' takes ";
        m += form;
        return m;
    };
    std::string e;
    if (verb == "click") {
        if (args >= 1 && w[2] == "level") {
            // A bare "click level" ends here with the form it needs, rather than further down as
            // an unknown button.
            if (!(e = want(2, "'level N'")).empty()) return e;
            if (!wholeNumber(w[3], c.level) || c.level < 1 || c.level > 100)
                return "level " + shown(w[3]) + " is not a level from 1 to 100";
            c.kind = K::ClickLevel;
            return {};
        }
        if (!(e = want(1, "one of start, hint, playsound, camera, sound, pause, up, down, level N")).empty()) return e;
        static const char* const names[] = {"start", "hint", "playsound", "camera", "sound", "pause", "up", "down"};
        if (std::none_of(std::begin(names), std::end(names), [&](const char* n) { return w[2] == n; }))
            return "no button " + shown(w[2]) + " (start, hint, playsound, camera, sound, pause, up, down, level N)";
        c.kind = K::Click;
        c.name = std::string(w[2]);
        return {};
    }
    if (verb == "joystick") {
        if (!(e = want(2, "two values H V")).empty()) return e;
        double h = 0, v = 0;
        if (!number(w[2], h) || !number(w[3], v) || h < -1 || h > 1 || v < -1 || v > 1)
            return "joystick values must be numbers from -1 to 1";
        c.kind = K::Joystick;
        c.x = float(h);
        c.y = float(v);
        return {};
    }
    if (verb == "key") {
        if (!(e = want(1, "a key name")).empty()) return e;
        const auto& keys = scriptKeyNames();
        if (std::find(keys.begin(), keys.end(), w[2]) == keys.end()) return "no key " + shown(w[2]);
        c.kind = K::Key;
        c.name = std::string(w[2]);
        return {};
    }
    if (verb == "steer") {
        if (!(e = want(1, "one letter a-z")).empty()) return e;
        if (w[2].size() != 1 || w[2][0] < 'a' || w[2][0] > 'z') return "steer wants one letter a-z, not " + shown(w[2]);
        c.kind = K::Steer;
        c.letter = w[2][0];
        return {};
    }
    if (verb == "autoplay") {
        if (!(e = want(1, "on or off")).empty()) return e;
        if (w[2] != "on" && w[2] != "off") return "autoplay wants on or off, not " + shown(w[2]);
        c.kind = K::Autoplay;
        c.on = w[2] == "on";
        return {};
    }
    if (verb == "pointer") {
        if (!(e = want(3, "BUTTON DX DY")).empty()) return e;
        if (w[2] != "0" && w[2] != "1") return "pointer button must be 0 or 1, not " + shown(w[2]);
        double dx = 0, dy = 0;
        if (!number(w[3], dx) || !number(w[4], dy)) return "pointer movement must be two numbers";
        c.kind = K::Pointer;
        c.button = w[2][0] - '0';
        c.x = float(dx);
        c.y = float(dy);
        // Tested after the narrowing: 1e39 fits a double but becomes infinite as a float.
        if (!std::isfinite(c.x) || !std::isfinite(c.y)) return "pointer movement is too large";
        return {};
    }
    if (verb == "wheel") {
        if (!(e = want(1, "an amount")).empty()) return e;
        double a = 0;
        if (!number(w[2], a) || !std::isfinite(float(a))) return "wheel wants a number, not " + shown(w[2]);
        c.kind = K::Wheel;
        c.x = float(a);
        return {};
    }
    if (verb == "press" || verb == "release") {
        if (!(e = want(1, "jump-button")).empty()) return e;
        if (w[2] != "jump-button") return "only the jump-button can be pressed, not " + shown(w[2]);
        c.kind = verb == "press" ? K::Press : K::Release;
        return {};
    }
    if (verb == "quit") {
        if (!(e = want(0, "nothing more")).empty()) return e;
        c.kind = K::Quit;
        return {};
    }
    return "unknown command " + shown(verb);
}

}  // namespace

const std::vector<std::string>& scriptKeyNames() {
    // The digits drive the pond frog.
    static const std::vector<std::string> names = {"escape", "space", "up", "down", "left", "right", "w",
                                                   "a",      "s",     "d",  "c",    "f11",  "return",
                                                   "0",      "1",     "2",  "3",    "4",    "5",
                                                   "6",      "7",     "8",  "9"};
    return names;
}

// Returns the commands in file order with times that do not go back, which lets Session walk them
// with a single index.
ScriptResult parseScript(std::string_view text) {
    ScriptResult r;
    double last = 0.0;
    std::string lastText = "0";
    int lineNo = 0;
    size_t pos = 0;
    // With <= an empty text still makes one pass, over one empty line, and is a valid script
    // without commands. After the last line pos = end + 1 lies past size() and ends the loop.
    while (pos <= text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        ++lineNo;
        // The cut is made before splitting, so a '#' inside a word ends it as well: "start#1"
        // reads as "start".
        if (auto hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
        auto w = tokens(line);
        if (w.empty()) continue;
        // Clears the list, so that a caller does not get the commands before the bad line.
        auto fail = [&](const std::string& why) {
            r.commands.clear();
            r.error = "script:" + std::to_string(lineNo) + ": " + why;
            return r;
        };
        ScriptCommand c;
        c.line = lineNo;
        if (!number(w[0], c.time) || c.time < 0) return fail("the time " + shown(w[0]) + " is not a number of seconds of 0 or more");
        // Equal times are allowed and keep their order in the file; 1.5 after 2 is refused.
        // lastText holds the earlier time as it was written, for the message.
        if (c.time < last) return fail("the time goes back (" + shown(w[0]) + " after " + shown(lastText) + ")");
        if (w.size() < 2) return fail("a command is missing after the time");
        if (auto why = command(w, c); !why.empty()) return fail(why);
        last = c.time;
        lastText = std::string(w[0]);
        r.commands.push_back(std::move(c));
    }
    return r;
}

ScriptResult loadScript(const std::string& path) {
    std::string text;
    if (path == "-") {
        text.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
    } else {
        std::error_code ec;
        // A directory can open as a stream on Linux and would then read as an empty script, so it
        // is asked about first. ec keeps this question from throwing; a missing path is reported
        // by the failed open.
        const bool isDir = std::filesystem::is_directory(path, ec);
        std::ifstream in(path, std::ios::binary);
        if (isDir || !in) {
            ScriptResult r;
            r.error = "cannot read the script " + path + ": " + (isDir ? "it is a directory" : std::strerror(errno));
            return r;
        }
        std::stringstream ss;
        ss << in.rdbuf();
        text = ss.str();
    }
    return parseScript(text);
}

}  // namespace pw
