/*
 * Turns argv into an Options value or a single error text, stopping at the first argument that
 * does not fit. A table pairs each flag with the kind of value it takes and a small setter; the
 * loop finds the flag, fetches its value, checks it by kind and only then calls the setter.
 * Options set before an error stay in the result, so callers must test ok() before using them. A
 * repeated flag overwrites its earlier value.
 */
#include "options.h"
#include "number_text.h"

#include <charconv>
#include <cmath>
#include <functional>
#include <string_view>
#include <vector>

namespace pw {

namespace {

bool parseDouble(std::string_view s, double& out) { return readFiniteNumber(s, out); }

// Succeeds only if the digits fill the whole text: for "12x" from_chars stops at the x, so p is
// not the end. A number too big for 64 bits fails through ec. On failure out may already hold the
// leading digits, so it must not be used.
bool parseUnsigned(std::string_view s, uint64_t& out) {
    if (s.empty() || s[0] < '0' || s[0] > '9') return false;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
}

// Makes user text fit for a one-line message: control characters become '?', and anything past 60
// bytes is cut and marked with "...". Bytes from 0x80 up pass unchanged, hence the cast before the
// comparison.
std::string quoted(std::string_view s) {
    std::string out = "'";
    for (char c : s.substr(0, 60)) out += (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) ? '?' : c;
    if (s.size() > 60) out += "...";
    return out + "'";
}

}  // namespace

std::string usageText() {
    return "usage: pondwords [options]\n"
           "  --headless            run without a window, as fast as possible\n"
           "  --seconds T           stop after T game seconds\n"
           "  --seed N              seed of the random generator (default: from the clock)\n"
           "  --data-dir DIR        where progress is stored\n"
           "  --log FILE            write the debug log to FILE instead of stderr\n"
           "  --script FILE|-       run a script of timed commands\n"
           "  --autoplay            let the built-in player play\n"
           "  --words N             stop after N won words\n"
           "  --state FILE          write the game state as JSON at exit\n"
           "  --screenshot FILE     save a picture of the window (with --at)\n"
           "  --at SECONDS          game time of the screenshot\n"
           "  --fullscreen, --windowed\n"
           "  --mute                start with the sound off\n"
           "  --reset-progress      move the stored progress aside and start afresh\n"
           "  --help, --version\n";
}

OptionsResult parseOptions(int argc, const char* const* argv) {
    OptionsResult r;
    Options& o = r.options;

    // Seconds and At are both read as doubles and differ only at zero: "--at 0" is accepted,
    // "--seconds 0" is not.
    enum class Arg { None, Text, Seconds, At, Seed, Words };
    struct Flag {
        const char* name;
        Arg arg;
        // One signature serves all kinds: text, double and whole number are always passed, and a
        // setter reads at most the one it needs.
        std::function<void(const std::string&, double, uint64_t)> set;
    };
    // The setters capture o by reference, so they write straight into r.options and must not
    // outlive this call.
    const std::vector<Flag> flags = {
        {"--headless", Arg::None, [&](auto&, double, uint64_t) { o.headless = true; }},
        {"--seconds", Arg::Seconds, [&](auto&, double d, uint64_t) { o.seconds = d; }},
        {"--seed", Arg::Seed, [&](auto&, double, uint64_t n) { o.seed = n; }},
        {"--data-dir", Arg::Text, [&](auto& s, double, uint64_t) { o.dataDir = s; }},
        {"--log", Arg::Text, [&](auto& s, double, uint64_t) { o.logFile = s; }},
        {"--script", Arg::Text, [&](auto& s, double, uint64_t) { o.scriptFile = s; }},
        {"--autoplay", Arg::None, [&](auto&, double, uint64_t) { o.autoplay = true; }},
        {"--words", Arg::Words, [&](auto&, double, uint64_t n) { o.words = int(n); }},
        {"--state", Arg::Text, [&](auto& s, double, uint64_t) { o.stateFile = s; }},
        {"--screenshot", Arg::Text, [&](auto& s, double, uint64_t) { o.screenshotFile = s; }},
        {"--at", Arg::At, [&](auto&, double d, uint64_t) { o.at = d; }},
        {"--fullscreen", Arg::None, [&](auto&, double, uint64_t) { o.fullscreen = true; }},
        {"--windowed", Arg::None, [&](auto&, double, uint64_t) { o.windowed = true; }},
        {"--mute", Arg::None, [&](auto&, double, uint64_t) { o.mute = true; }},
        {"--reset-progress", Arg::None, [&](auto&, double, uint64_t) { o.resetProgress = true; }},
        {"--help", Arg::None, [&](auto&, double, uint64_t) { o.help = true; }},
        {"--version", Arg::None, [&](auto&, double, uint64_t) { o.version = true; }},
    };

    // --help and --version do not end the loop, so a bad argument after them is still an error.
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i] ? argv[i] : "";
        std::string_view name = a, value;
        bool inlineValue = false;
        if (a.rfind("--", 0) == 0) {
            // The split is at the first '=', so "--log=a=b" gives the name --log and the value
            // "a=b".
            if (auto eq = a.find('='); eq != std::string_view::npos) {
                name = a.substr(0, eq);
                value = a.substr(eq + 1);
                inlineValue = true;
            }
        }
        const Flag* f = nullptr;
        for (auto& fl : flags)
            if (name == fl.name) f = &fl;
        if (!f) {
            // A single-dash argument such as "-x" matches no flag and is called an unknown option;
            // a bare word or an empty argument is called unexpected.
            r.error = (a.rfind("-", 0) == 0 ? "unknown option " : "unexpected argument ") + quoted(a) +
                      " (see --help)";
            return r;
        }
        if (f->arg == Arg::None) {
            if (inlineValue) {
                r.error = std::string(f->name) + " takes no value";
                return r;
            }
            f->set("", 0.0, 0);
            continue;
        }
        if (!inlineValue) {
            // A following option is not a value: "--log --headless" misses the file name.
            if (i + 1 >= argc || !argv[i + 1] || std::string_view(argv[i + 1]).rfind("--", 0) == 0) {
                r.error = std::string(f->name) + " needs a value";
                return r;
            }
            // Moving i on here keeps the loop from reading the value as an argument of its own. A
            // lone "-" or a negative number gets this far, since just a leading "--" is refused
            // above.
            value = argv[++i];
        }
        // Catches "--log=" as well as an empty argument given separately.
        if (value.empty()) {
            r.error = std::string(f->name) + " needs a value";
            return r;
        }
        double d = 0.0;
        uint64_t n = 0;
        switch (f->arg) {
            case Arg::Seconds:
                if (!parseDouble(value, d) || !(d > 0.0)) {
                    r.error = std::string(f->name) + " wants a number of seconds above 0, not " + quoted(value);
                    return r;
                }
                break;
            case Arg::At:
                if (!parseDouble(value, d) || d < 0.0) {
                    r.error = std::string(f->name) + " wants a number of seconds of 0 or more, not " + quoted(value);
                    return r;
                }
                break;
            case Arg::Seed:
                if (!parseUnsigned(value, n)) {
                    r.error = std::string(f->name) + " wants a whole number from 0 to 18446744073709551615, not " +
                              quoted(value);
                    return r;
                }
                break;
            case Arg::Words:
                // The upper limit also keeps the setter's cast to int in range.
                if (!parseUnsigned(value, n) || n < 1 || n > 1000000) {
                    r.error = std::string(f->name) + " wants a whole number from 1 to 1000000, not " + quoted(value);
                    return r;
                }
                break;
            case Arg::Text:
            case Arg::None: break;
        }
        f->set(std::string(value), d, n);
    }
    // Checked after the loop because the two flags may come in either order.
    if (o.fullscreen && o.windowed) r.error = "--fullscreen and --windowed cannot go together";
    return r;
}

}  // namespace pw
