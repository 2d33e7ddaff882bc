#pragma once
// The built-in player: steers the girl through the on-screen joystick as a person would.
#include <string>

#include "engine/runtime.h"

namespace pw {

class Autopilot {
public:
    explicit Autopilot(Runtime& rt) : rt_(rt) {}
    // Plays on by itself: presses start, spells every word, waits through previews and wins.
    void setAutoplay(bool on) { autoplay_ = on; }
    bool autoplay() const { return autoplay_; }
    // Walk to the nearest shown pickup of this letter, avoiding the others, until touched.
    void steer(char letter);
    void stopSteering();
    // Once a frame, before Runtime::frame: sets the joystick and queues clicks.
    void tick();

private:
    Runtime& rt_;
    bool autoplay_ = false;
    char steerLetter_ = 0;
    double lastStartPress_ = -100.0;
};

}  // namespace pw
