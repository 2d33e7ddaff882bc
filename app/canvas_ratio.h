#pragma once
// The browser canvas's pixels a CSS pixel: the device's, at most 2, and a step lower each time
// the frames in play come slower than the screen's 60 a second, so that a phone whose GPU
// cannot shade every pixel in time plays smoothly on fewer. Never raised again in a visit: a
// ratio going up and down would redo the interface's texts each time and flip between sharp
// and soft.
namespace pw {

class CanvasRatio {
public:
    static constexpr float kHighest = 2.0f;
    static constexpr float kLowest = 1.25f;
    static constexpr float kStep = 0.25f;
    // Slower than the 60 frames a second most screens show, with room for one a little slow.
    static constexpr double kSlowMs = 18.0;
    // Frames are judged by the time they took together, two seconds at a time: a browser may
    // draw many frames quickly and then wait a second for its GPU, so single frames say little.
    static constexpr double kWindowMs = 2000.0;
    // Two slow windows in a row lower the ratio: one long frame (a level being built, the
    // interface laid out anew) makes only one slow.
    static constexpr int kSlowWindows = 2;

    // `device`: the screen's own pixels a CSS pixel (1 where it is unknown or odd).
    explicit CanvasRatio(double device);

    float ratio() const { return ratio_; }
    // The mean frame of the last window judged, in ms (0 before any).
    double judgedMs() const { return judgedMs_; }
    // One frame's time since the one before, in ms; true when the ratio has just been lowered.
    bool frame(double ms);
    // Forget the frames so far: the page was hidden, and its frames stopped meanwhile.
    void restart();

private:
    float ratio_;
    float lowest_;
    double judgedMs_ = 0.0;
    double windowMs_ = 0.0;
    int windowFrames_ = 0;
    int slowInARow_ = 0;
};

}  // namespace pw
