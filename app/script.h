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

// Safe on any bytes.
ScriptResult parseScript(std::string_view text);

// Reads a script file ("-" is standard input) and parses it.
ScriptResult loadScript(const std::string& path);

// The key names a script and the drivers use.
const std::vector<std::string>& scriptKeyNames();

}  // namespace pw
