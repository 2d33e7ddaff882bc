#pragma once
// Holds a headless run to real time: each frame waits for its slot on the steady clock.
#include <chrono>
#include <thread>

namespace pw {

class FramePacer {
public:
    explicit FramePacer(double frameSeconds)
        : frame_(std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(frameSeconds))),
          next_(Clock::now()) {}

    void wait() {
        next_ += frame_;
        const auto now = Clock::now();
        // Far behind (a stopped process, a slow machine): start afresh rather than race
        // through the missed frames.
        if (now > next_ + 10 * frame_) next_ = now;
        else std::this_thread::sleep_until(next_);
    }

private:
    using Clock = std::chrono::steady_clock;
    Clock::duration frame_;
    Clock::time_point next_;
};

}  // namespace pw
