#pragma once

#include <vector>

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

// The software renderer starts a shading thread per CPU and, at every batch, waits for the
// last of them; the game thread keeps working meanwhile and is one thread too many for the
// CPUs. With enough CPUs one is kept for the game thread: the renderer gets one thread fewer,
// its threads stay off that CPU and the game thread stays on it.
class KeptCpu {
public:
    static constexpr int kFewestCpus = 4;  // with fewer, a CPU given up costs the shading more

    // Made on the game thread: keeps the CPU it is on when it may run on at least fewestCpus.
    explicit KeptCpu(int fewestCpus = kFewestCpus);
    ~KeptCpu();  // this thread back on every CPU it had
    KeptCpu(const KeptCpu&) = delete;
    KeptCpu& operator=(const KeptCpu&) = delete;
    bool kept() const { return cpu_ >= 0; }
    int cpu() const { return cpu_; }
    // One per CPU but the kept one; 0 when none is kept.
    int shadingThreads() const { return kept() ? int(allowed_.size()) - 1 : 0; }
    // Threads this thread starts from now on stay off the kept CPU.
    void startingOthers();
    // This thread on the kept CPU alone, or (false) back on every CPU it had.
    void holdThisThread(bool onKeptCpu);

private:
    std::vector<int> allowed_;  // the CPUs the thread had
    int cpu_ = -1;
};

// The CPUs this thread may run on.
std::vector<int> allowedCpus();

}  // namespace pw
