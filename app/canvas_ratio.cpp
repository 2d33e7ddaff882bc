#include "app/canvas_ratio.h"

#include <algorithm>
#include <cmath>

namespace pw {

CanvasRatio::CanvasRatio(double device) {
    const float d = std::isfinite(device) && device >= 1.0 ? float(device) : 1.0f;
    ratio_ = std::min(d, kHighest);
    // A screen that has fewer than the lowest step keeps its own.
    lowest_ = std::min(ratio_, kLowest);
}

void CanvasRatio::restart() {
    windowMs_ = 0.0;
    windowFrames_ = 0;
    slowInARow_ = 0;
}

bool CanvasRatio::frame(double ms) {
    if (!std::isfinite(ms) || ms <= 0.0) return false;
    windowMs_ += ms;
    ++windowFrames_;
    if (windowMs_ < kWindowMs) return false;
    judgedMs_ = windowMs_ / windowFrames_;
    windowMs_ = 0.0;
    windowFrames_ = 0;
    slowInARow_ = judgedMs_ > kSlowMs ? slowInARow_ + 1 : 0;
    if (slowInARow_ < kSlowWindows || ratio_ <= lowest_) return false;
    ratio_ = std::max(lowest_, ratio_ - kStep);
    // The new size's first frames (the interface laid out anew) are judged afresh.
    slowInARow_ = 0;
    return true;
}

}  // namespace pw
