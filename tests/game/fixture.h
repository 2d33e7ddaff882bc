#pragma once
// A small pond of our own for the game tests: the controller with its labels, buttons,
// hearts and sources, the girl, letter templates and places, kitty and bird places, and
// the persistent holder. No window, fixed frame time.
#include <map>
#include <string>
#include <vector>

#include "engine/animation.h"
#include "engine/audio.h"
#include "engine/runtime.h"
#include "engine/ui.h"
#include "game/globals.h"
#include "game/letter_controller.h"
#include "game/singltons.h"

namespace pw::test {

struct SceneOptions {
    std::string letters = "abcdefghijklmnopqrstuvwxyz";  // one template per character
    int letterPlaces = 60;
    int kittyGroupSize = 2;
    bool withHolder = true;
    bool withMenu = false;      // a real menu class on the UIManager object
    int extraControllers = 0;   // more controllers after the first, in the same load
};

class Pond {
public:
    static constexpr double kFrame = 1.0 / 60.0;

    explicit Pond(const std::map<std::string, int>& stored = {}, SceneOptions opts = {}, uint64_t seed = 1);
    ~Pond();

    Runtime rt;
    SceneOptions options;

    void frames(int n = 1);
    void runFor(double seconds);  // whole frames covering this many seconds

    Globals& g() const;  // the shared instance; fails the test when absent
    SceneObject& obj(const std::string& name) const;
    template <class T>
    T& part(const std::string& name) const {
        T* p = obj(name).getPart<T>();
        if (!p) throw std::runtime_error("no such part on " + name);
        return *p;
    }
    AnimationController& girlAnim() const { return part<AnimationController>("Girl"); }
    void setRunning(bool on) const { girlAnim().setBool("isRunning", on); }
    // The pickups of this level, by letter.
    std::map<char, int> pickupCounts() const;
    // A letter pickup stand-in for direct calls of chosenLetter.
    SceneObject& looseLetter(char letter);

    std::vector<std::string> logLines();
    int stored(const std::string& key) { return rt.settings().readInt(key); }
    bool hasStored(const std::string& key) { return rt.settings().hasKey(key); }

    // Presses start and runs the six-second preview, so that play has begun.
    void startLevel();
};

}  // namespace pw::test
