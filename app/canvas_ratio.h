#pragma once
// The browser canvas's pixels a CSS pixel: the device's, at most 2, and a step lower each time
// the frames in play come slower than the screen's 60 a second, so that a phone whose GPU cannot shade every
// pixel in time plays smoothly on fewer. Never raised again in a visit: a ratio going up and
// down would redo the interface's texts each time and flip between sharp and soft.
#include <vector>

namespace pw {

class CanvasRatio {
public:
    static constexpr float kHighest = 2.0f;
    static constexpr float kLowest = 1.25f;
    static constexpr float kStep = 0.25f;
    // Slower than the 60 frames a second most screens show, with room for one a little slow.
    static constexpr double kSlowMs = 18.0;
    static constexpr int kJudged = 120;      // frames judged together: about 2 s at 60 a second

    // `device`: the screen's own pixels a CSS pixel (1 where it is unknown or odd).
    explicit CanvasRatio(double device);

    float ratio() const { return ratio_; }
    // The median of the last frames judged, in ms (0 before any).
    double judgedMs() const { return judgedMs_; }
    // One frame's time since the one before, in ms; true when the ratio has just been lowered.
    bool frame(double ms);

private:
    float ratio_;
    float lowest_;
    double judgedMs_ = 0.0;
    std::vector<double> frames_;
};

}  // namespace pw
