#pragma once
// Input for one frame: keys that went down, keys held, pointer axes and buttons.
// The driver feeds the next frame; the runtime latches it at the start of the frame.
#include <map>
#include <set>
#include <string>

namespace pw {

class Input {
public:
    // What the game reads during a frame.
    bool keyDown(const std::string& key) const { return down_.count(key) > 0; }
    bool keyHeld(const std::string& key) const { return held_.count(key) > 0 || down_.count(key) > 0; }
    float axis(const std::string& name) const {  // "Mouse X", "Mouse Y", "Mouse ScrollWheel"
        auto it = axes_.find(name);
        return it == axes_.end() ? 0.0f : it->second;
    }
    bool button(int b) const { return b >= 0 && b < 3 && buttons_[b]; }

    // What the driver feeds for the next frame.
    void pressKey(const std::string& key) {
        nextDown_.insert(key);
        nextHeld_.insert(key);
    }
    void releaseKey(const std::string& key) { nextHeld_.erase(key); }
    // A key pressed since the last frame, before it is latched: for the game's own controls
    // that act before the frame, as a click on a button would.
    bool fedDown(const std::string& key) const { return nextDown_.count(key) > 0; }
    void addAxis(const std::string& name, float v) { nextAxes_[name] += v; }
    void setButton(int b, bool held) {
        if (b >= 0 && b < 3) nextButtons_[b] = held;
    }

    // Start of a frame: this frame's input is what was fed since the last one.
    void latch() {
        down_.swap(nextDown_);
        nextDown_.clear();
        held_ = nextHeld_;
        axes_.swap(nextAxes_);
        nextAxes_.clear();
        for (int i = 0; i < 3; ++i) buttons_[i] = nextButtons_[i];
    }

private:
    std::set<std::string> down_, held_, nextDown_, nextHeld_;
    std::map<std::string, float> axes_, nextAxes_;
    bool buttons_[3] = {false, false, false};
    bool nextButtons_[3] = {false, false, false};
};

}  // namespace pw
