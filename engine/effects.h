#pragma once
// A particle effect: the platform draws its particles while it plays.
#include <string>

#include "runtime.h"
#include "scene_object.h"
#include "visibility.h"

namespace pw {

class ParticleEffect : public Part {
public:
    std::string look = "sparkle";  // what the platform draws: "sparkle", "splash", "guts"
    float duration = 1.0f;         // seconds of one emission, in game time
    bool loop = false;
    bool emitting = true;          // emission switched on

    void play() {
        playing_ = true;
        startedAt_ = runtime().now();
    }
    void stop() { playing_ = false; }
    bool isPlaying() const {
        if (!playing_) return false;
        return loop || runtime().now() - startedAt_ < double(duration);
    }
    // Seconds since the last play, for drawing.
    float age() const { return float(runtime().now() - startedAt_); }
    bool playOnStart = true;

protected:
    void attached() override {
        runtime().visibility().add(this);
        if (playOnStart) play();
    }
    void detached() override { runtime().visibility().remove(this); }

private:
    bool playing_ = false;
    double startedAt_ = 0.0;
};

}  // namespace pw
