#pragma once
// The command line of pondwords.
#include <cstdint>
#include <optional>
#include <string>

namespace pw {

struct Options {
    bool headless = false;
    std::optional<double> seconds;   // game seconds to run, > 0
    std::optional<uint64_t> seed;    // absent: taken from the clock and logged
    std::string dataDir;             // empty: the default data directory
    std::string logFile;             // empty: the debug log goes to stderr; "-" stderr by choice
    std::string scriptFile;          // "-" reads standard input
    bool autoplay = false;
    std::optional<int> words;        // stop after this many won words, >= 1
    std::string stateFile;
    std::string screenshotFile;
    std::optional<double> at;        // game seconds at which the screenshot is taken
    // --size WxH[@R]: the window's size in logical pixels, each R device pixels wide
    // (R from the window when absent): a phone's screen on the desktop.
    int width = 0, height = 0;
    double pixelRatio = 0.0;
    bool fullscreen = false;
    bool windowed = false;
    bool mute = false;
    bool realPace = false;           // headless at 60 frames a real second, not as fast as it goes
    bool resetProgress = false;
    // Set by a driver that knows another copy of the game owns the stored progress (not a flag
    // of the command line): this copy reads it, never writes it, and says so.
    bool progressOwnedElsewhere = false;
    bool help = false;
    bool version = false;
};

struct OptionsResult {
    Options options;
    std::string error;  // empty when the command line is good
    bool ok() const { return error.empty(); }
};

OptionsResult parseOptions(int argc, const char* const* argv);
std::string usageText();

}  // namespace pw
