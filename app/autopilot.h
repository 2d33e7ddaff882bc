#pragma once
// The built-in player: steers the girl through the on-screen joystick as a person would,
// planning a path round the pond, the scenery and every pickup it does not want. What to
// walk to and when is decided here; the paths come from app/path_planner.h.
#include <cstdint>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "app/path_planner.h"
#include "engine/runtime.h"

namespace pw {

class Globals;
class UiJoystick;

class Autopilot {
public:
    explicit Autopilot(Runtime& rt) : rt_(rt) {}
    // Plays on by itself: presses start, spells every word, waits through previews and wins.
    void setAutoplay(bool on);
    bool autoplay() const { return autoplay_; }
    // Walk to the nearest shown pickup of this letter, avoiding the others, until touched.
    void steer(char letter);
    void stopSteering();
    char steering() const { return steerLetter_; }
    // Once a frame, before Runtime::frame: sets the joystick and queues clicks.
    void tick();

    // What it did, for the drivers' reports.
    int startPresses() const { return startPresses_; }
    int levelPresses() const { return levelPresses_; }

private:
    UiJoystick* joystick(Globals& g) const;
    void setStick(Globals& g, glm::vec2 h);
    SceneObject* nearestPickup(Globals& g, char letter, const glm::vec2& from) const;
    // Won, or the letter is not on the ground: stand where no pickup will be laid.
    void waitAtSafeSpot(Globals& g, glm::vec2 pos);
    void walkTo(Globals& g, glm::vec2 goal, SceneObject* target);
    void buildGrid(Globals& g);
    std::vector<Disc> pickupDiscs(Globals& g, const SceneObject* except) const;
    glm::vec2 safeSpot(Globals& g);
    float walkSign(Globals& g) const;
    bool needsRest(Globals& g) const;
    void pressStartOrLevel(Globals& g);

    Runtime& rt_;
    bool autoplay_ = false;
    char steerLetter_ = 0;
    double lastPress_ = -100.0;
    int startPresses_ = 0;
    int levelPresses_ = 0;

    // Planning state; rebuilt when the scene or the target changes. Scene objects are held
    // by references that know when they are gone: a new word's layout destroys pickups.
    Ref<Globals> gridFor_;
    int gridLoad_ = -1;
    PathGrid grid_;
    float girlRadius_ = 0.35f;
    std::vector<glm::vec2> path_;
    Ref<SceneObject> pathTarget_;
    glm::vec2 pathGoal_{0.0f};
    glm::vec2 lastPos_{0.0f};
    double lastProgress_ = 0.0;
    int64_t lastWalkFrame_ = -10;
    double unstickUntil_ = -1.0;
    glm::vec2 unstickDir_{0.0f};
    bool escaping_ = false;
    double escapeUntil_ = -1.0;
    bool haveSafe_ = false;
    glm::vec2 safe_{0.0f};
};

}  // namespace pw
