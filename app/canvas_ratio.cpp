#include "app/canvas_ratio.h"

#include <algorithm>
#include <cmath>

namespace pw {

CanvasRatio::CanvasRatio(double device) {
    const float d = std::isfinite(device) && device >= 1.0 ? float(device) : 1.0f;
    ratio_ = std::min(d, kHighest);
    // A screen that has fewer than the lowest step keeps its own.
    lowest_ = std::min(ratio_, kLowest);
    frames_.reserve(kJudged);
}

bool CanvasRatio::frame(double ms) {
    if (!std::isfinite(ms) || ms <= 0.0) return false;
    frames_.push_back(ms);
    if (int(frames_.size()) < kJudged) return false;
    // The median: a page hidden a while, or the frame that lays out the interface anew, is one
    // long frame among many and moves nothing.
    auto mid = frames_.begin() + kJudged / 2;
    std::nth_element(frames_.begin(), mid, frames_.end());
    judgedMs_ = *mid;
    frames_.clear();
    if (judgedMs_ <= kSlowMs || ratio_ <= lowest_) return false;
    ratio_ = std::max(lowest_, ratio_ - kStep);
    return true;
}

}  // namespace pw
