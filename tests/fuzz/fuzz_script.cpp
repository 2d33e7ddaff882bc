// Any bytes as a script: the reader either gives commands that keep its promises or one
// "script:LINE: reason" error, and never crashes.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "app/script.h"

namespace {

// Aborting is what makes the fuzzer count a broken promise as a crash and keep the input that
// caused it; a plain return would let the run go on as if all were well.
[[noreturn]] void broken(const char* what) {
    std::fprintf(stderr, "fuzz_script: %s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const pw::ScriptResult r = pw::parseScript(text);
    if (!r.ok()) {
        // Searching backwards from position 0 can match only at the very start, so this is a
        // prefix test. The number after the prefix is not checked here.
        if (r.error.rfind("script:", 0) != 0) broken("an error without its script:LINE: prefix");
        if (r.error.find('\n') != std::string::npos) broken("an error of more than one line");
        if (!r.commands.empty()) broken("commands kept beside an error");
        return 0;
    }
    using K = pw::ScriptCommand::Kind;
    double last = 0.0;
    int lastLine = 0;
    for (const pw::ScriptCommand& c : r.commands) {
        if (!std::isfinite(c.time) || c.time < 0.0) broken("a time that is negative or not finite");
        // Equal times pass, so 1.0 followed by 1.0 is fine and 1.0 followed by 0.5 aborts.
        if (c.time < last) broken("times going back");
        // Starting from 0 forces the first line number to be at least 1, and the strict comparison
        // allows one command per line at most.
        if (c.line <= lastLine) broken("line numbers not rising");
        last = c.time;
        lastLine = c.line;
        switch (c.kind) {
            case K::ClickLevel:
                if (c.level < 1 || c.level > 100) broken("a level outside 1..100");
                break;
            case K::Joystick:
                // The range is tested as a negated whole because every comparison with NaN is
                // false: NaN fails the inner test and is reported, where x < -1 || x > 1 would let
                // it through.
                if (!(c.x >= -1.0f && c.x <= 1.0f && c.y >= -1.0f && c.y <= 1.0f)) broken("a joystick value outside -1..1");
                break;
            case K::Steer:
                if (c.letter < 'a' || c.letter > 'z') broken("a steer letter outside a..z");
                break;
            case K::Pointer:
                if (c.button != 0 && c.button != 1) broken("a pointer button other than 0 or 1");
                if (!std::isfinite(c.x) || !std::isfinite(c.y)) broken("a pointer movement that is not finite");
                break;
            case K::Wheel:
                if (!std::isfinite(c.x)) broken("a wheel amount that is not finite");
                break;
            // The remaining kinds are held only to the time and line rules above.
            default: break;
        }
    }
    return 0;
}
