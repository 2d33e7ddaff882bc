#pragma once
// One run of the game, shared by the headless and the windowed drivers: the stored
// settings, the debug log, the seed, the play scene, the script and the autopilot.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/autopilot.h"
#include "app/options.h"
#include "app/script.h"
#include "engine/runtime.h"

namespace pw {

class Globals;
class FileSettings;

class Session {
public:
    explicit Session(Options options);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Reads the script, opens the settings and the log, seeds and loads the scene.
    // False with a one-line reason when the run cannot begin (the exit code is 2).
    bool start(std::string& error);
    // One frame of dt seconds; false once the run should end.
    bool step(double dt);
    // Application quit calls, the state file; returns the exit code.
    int finish();

    Runtime& runtime() { return *rt_; }
    Autopilot& autopilot() { return *pilot_; }
    const Options& options() const { return options_; }
    uint64_t seed() const { return seed_; }
    int wordsWon() const { return wordsWon_; }
    // Why the run ended: "quit", "script", "seconds", "words", "all words won"; empty while on.
    const std::string& endReason() const { return endReason_; }

    // Lines for a person watching the terminal (stdout by default).
    std::function<void(const std::string&)> say;

private:
    void runScript();
    void runCommand(const ScriptCommand& c);
    void clickNamed(const char* objectName);
    void holdJoystick();
    void afterFrame();
    bool shouldEnd();
    void note(const std::string& text);  // a debug log line of the driver's own

    Options options_;
    std::unique_ptr<Runtime> rt_;
    std::unique_ptr<Autopilot> pilot_;
    std::vector<ScriptCommand> script_;
    size_t nextCommand_ = 0;
    uint64_t seed_ = 0;
    bool started_ = false;
    bool finished_ = false;
    std::string endReason_;

    std::optional<std::pair<float, float>> heldStick_;
    std::vector<std::string> releaseKeys_;
    std::vector<int> releaseButtons_;

    // Watching the controller for won words.
    Ref<Globals> watched_;
    int winsSeen_ = 0;  // of the watched controller
    int wordsWon_ = 0;
    bool sawGameOver_ = false;
    bool sawAllWon_ = false;
};

}  // namespace pw
