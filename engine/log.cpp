#include "log.h"

#include <algorithm>

namespace pw {

DebugLog::~DebugLog() {
    if (file_) std::fclose(file_);
}

bool DebugLog::toFile(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "w");
    if (!f) return false;
    if (file_) std::fclose(file_);
    file_ = f;
    sink_ = Sink::File;
    return true;
}

void DebugLog::write(double time, const std::string& text) {
    LogLine line{time, text};
    switch (sink_) {
        case Sink::StandardError:
            if (holding_)
                held_.push_back(line);
            else
                std::fprintf(stderr, "%.3f %s\n", time, text.c_str());
            break;
        case Sink::File:
            std::fprintf(file_, "%.3f %s\n", time, text.c_str());
            std::fflush(file_);
            break;
        case Sink::Memory: lines_.push_back(line); break;
        case Sink::None: break;
    }
    if (listener) listener(line);
}

void DebugLog::release(bool print) {
    holding_ = false;
    if (print)
        for (const LogLine& l : held_) std::fprintf(stderr, "%.3f %s\n", l.time, l.text.c_str());
    held_.clear();
}

bool DebugLog::contains(const std::string& text) const { return count(text) > 0; }

int DebugLog::count(const std::string& text) const {
    return int(std::count_if(lines_.begin(), lines_.end(), [&](const LogLine& l) { return l.text == text; }));
}

}  // namespace pw
