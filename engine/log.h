#pragma once
// The debug log: plain lines, each kept with the game time at which it was written.
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace pw {

struct LogLine {
    double time;
    std::string text;
};

class DebugLog {
public:
    enum class Sink { StandardError, File, Memory, None };

    void toStandardError() { sink_ = Sink::StandardError; }
    bool toFile(const std::string& path);  // false when the file cannot be opened
    void toMemory() { sink_ = Sink::Memory; }
    void silence() { sink_ = Sink::None; }
    // While held, lines meant for standard error wait; release prints them, or drops them.
    void hold() { holding_ = true; }
    void release(bool print);
    ~DebugLog();

    void write(double time, const std::string& text);
    const std::vector<LogLine>& lines() const { return lines_; }  // memory sink only
    void clear() { lines_.clear(); }
    bool contains(const std::string& text) const;
    int count(const std::string& text) const;
    // Called for every line, whatever the sink (the driver prints won words with it).
    std::function<void(const LogLine&)> listener;

private:
    Sink sink_ = Sink::StandardError;
    std::FILE* file_ = nullptr;
    std::string filePath_;
    bool fileFailing_ = false;  // said so on stderr; quiet until a line gets through
    std::vector<LogLine> lines_;
    bool holding_ = false;
    std::vector<LogLine> held_;
};

}  // namespace pw
