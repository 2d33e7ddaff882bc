#pragma once

namespace pw {

// While one of these lives, the thread that made it runs as batch work, and so does every
// thread it starts meanwhile (threads take their creator's policy). Such threads do not take
// a CPU from others when they wake. Where the system has no such policy it does nothing.
class BatchThreadsScope {
public:
    BatchThreadsScope();
    ~BatchThreadsScope();  // this thread back to what it was
    BatchThreadsScope(const BatchThreadsScope&) = delete;
    BatchThreadsScope& operator=(const BatchThreadsScope&) = delete;
    bool active() const { return changed_; }

private:
    bool changed_ = false;
    int policy_ = 0;
    int priority_ = 0;
};

// This thread's policy is batch work.
bool runsAsBatch();

}  // namespace pw
