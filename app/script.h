#pragma once
// Scripts of timed commands: one "<game seconds> <command>" a line, '#' starts a comment.
#include <string>
#include <string_view>
#include <vector>

namespace pw {

struct ScriptCommand {
    enum class Kind {
        Click,       // name: start, hint, playsound, camera, sound, pause, up, down
        ClickLevel,  // level 1..100
        Joystick,    // x, y in -1..1
        Key,         // name: a key name of the input
        Steer,       // letter a..z
        Autoplay,    // on
        Pointer,     // button 0|1, x, y: the pointer's movement
        Wheel,       // x
        Press,       // the jump button goes down
        Release,     // and up
        Quit,
    };
    double time = 0.0;  // unscaled game seconds
    int line = 0;
    Kind kind = Kind::Quit;
    std::string name;
    int level = 0;
    int button = 0;
    float x = 0.0f, y = 0.0f;
    char letter = 0;
    bool on = false;
};

struct ScriptResult {
    std::vector<ScriptCommand> commands;
    std::string error;  // "script:LINE: reason", or why the file cannot be read; empty when good
    bool ok() const { return error.empty(); }
};

// What a script may be, so that any stream (an endless one too) is read in bounded memory;
// past any of them the script is refused at once.
constexpr size_t kScriptMaxBytes = size_t(16) << 20;
constexpr int kScriptMaxLines = 200000;
constexpr size_t kScriptMaxLineBytes = 1024;  // without its line end

// Safe on any bytes. A UTF-8 byte-order mark at the start is skipped.
ScriptResult parseScript(std::string_view text);

// Reads a script file ("-" is standard input) and parses it as it is read.
ScriptResult loadScript(const std::string& path);

// The key names a script and the drivers use.
const std::vector<std::string>& scriptKeyNames();

}  // namespace pw
