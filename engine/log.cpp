/*
 * Sends each line to whichever sink is chosen at the time, then hands it to the listener if one is
 * set. Lines for standard error can be queued until they are released, and the searches look only
 * at what the memory sink has collected.
 */
#include "log.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace pw {

DebugLog::~DebugLog() {
    if (file_) std::fclose(file_);
}

// The new file is opened before the old one is closed, so a failed open leaves the current sink
// and file as they were. An existing file is emptied.
bool DebugLog::toFile(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "w");
    if (!f) return false;
    if (file_) std::fclose(file_);
    file_ = f;
    filePath_ = path;
    fileFailing_ = false;
    sink_ = Sink::File;
    return true;
}

namespace {
void printLine(std::FILE* to, const LogLine& line) { std::fprintf(to, "%.3f %s\n", line.time, line.text.c_str()); }
}  // namespace

void DebugLog::write(double time, const std::string& text) {
    LogLine line{time, text};
    switch (sink_) {
        case Sink::StandardError:
            if (holding_)
                held_.push_back(line);
            else
                printLine(stderr, line);
            break;
        case Sink::File:
            printLine(file_, line);
            if (std::fflush(file_) != 0 || std::ferror(file_)) {
                // A full disk loses the lines; whoever reads the log later should know.
                if (!fileFailing_)
                    std::fprintf(stderr, "pondwords: cannot write the log file %s: %s; its lines are lost\n",
                                 filePath_.c_str(), std::strerror(errno));
                fileFailing_ = true;
                // The stream's error mark stays set until cleared; left alone, it would make the
                // next good line count as failed too.
                std::clearerr(file_);
            } else {
                fileFailing_ = false;
            }
            break;
        case Sink::Memory: lines_.push_back(line); break;
        case Sink::None: break;
    }
    if (listener) listener(line);
}

void DebugLog::release(bool print) {
    holding_ = false;
    if (print)
        for (const LogLine& l : held_) printLine(stderr, l);
    held_.clear();
}

bool DebugLog::contains(const std::string& text) const { return count(text) > 0; }

// Compares whole lines: looking for "won" does not find "won cat".
int DebugLog::count(const std::string& text) const {
    return int(std::count_if(lines_.begin(), lines_.end(), [&](const LogLine& l) { return l.text == text; }));
}

}  // namespace pw
