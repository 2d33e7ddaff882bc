/*
 * Changes how the system schedules the calling thread, by its policy and its CPU set, both of
 * which new threads inherit. BatchThreadsScope switches the policy and its destructor restores it.
 * KeptCpu records the CPU set once and later narrows or restores it from that record, so its calls
 * belong on the thread that made it.
 */
#include "platform/window/thread_policy.h"

#include <pthread.h>
#include <sched.h>

#include <algorithm>

namespace pw {

BatchThreadsScope::BatchThreadsScope() {
#ifdef SCHED_BATCH
    sched_param p{};
    if (pthread_getschedparam(pthread_self(), &policy_, &p) != 0) return;
    // A policy someone chose on purpose (real-time, idle, batch) is theirs to keep.
    if (policy_ != SCHED_OTHER) return;
    priority_ = p.sched_priority;
    // Batch policy accepts only priority 0.
    sched_param batch{};
    changed_ = pthread_setschedparam(pthread_self(), SCHED_BATCH, &batch) == 0;
#endif
}

BatchThreadsScope::~BatchThreadsScope() {
    if (!changed_) return;
    sched_param p{};
    p.sched_priority = priority_;
    pthread_setschedparam(pthread_self(), policy_, &p);
}

bool runsAsBatch() {
#ifdef SCHED_BATCH
    int policy = 0;
    sched_param p{};
    return pthread_getschedparam(pthread_self(), &policy, &p) == 0 && policy == SCHED_BATCH;
#else
    return false;
#endif
}

namespace {
bool runOn(const std::vector<int>& cpus) {
#ifdef __linux__
    cpu_set_t set;
    CPU_ZERO(&set);
    for (int c : cpus)
        if (c >= 0 && c < CPU_SETSIZE) CPU_SET(c, &set);
    return !cpus.empty() && pthread_setaffinity_np(pthread_self(), sizeof set, &set) == 0;
#else
    (void)cpus;
    return false;
#endif
}
}  // namespace

std::vector<int> allowedCpus() {
    std::vector<int> cpus;
#ifdef __linux__
    cpu_set_t set;
    CPU_ZERO(&set);
    if (pthread_getaffinity_np(pthread_self(), sizeof set, &set) != 0) return cpus;
    for (int c = 0; c < CPU_SETSIZE; ++c)
        if (CPU_ISSET(c, &set)) cpus.push_back(c);
#endif
    return cpus;
}

KeptCpu::KeptCpu(int fewestCpus) {
#ifdef __linux__
    allowed_ = allowedCpus();
    const int here = sched_getcpu();
    // The floor of 2 leaves startingOthers at least one CPU whatever the caller passes. A failed
    // sched_getcpu gives -1, which is never in the list, so nothing is kept.
    if (int(allowed_.size()) >= std::max(fewestCpus, 2) &&
        std::find(allowed_.begin(), allowed_.end(), here) != allowed_.end())
        cpu_ = here;
#else
    (void)fewestCpus;
#endif
}

KeptCpu::~KeptCpu() { holdThisThread(false); }

void KeptCpu::startingOthers() {
    if (!kept()) return;
    std::vector<int> others;
    for (int c : allowed_)
        if (c != cpu_) others.push_back(c);
    // This moves the calling thread itself off the kept CPU, for its new threads to inherit;
    // holdThisThread(true) afterwards brings it back. With 0 to 3 allowed and 2 kept, they get 0,
    // 1 and 3.
    runOn(others);
}

void KeptCpu::holdThisThread(bool onKeptCpu) {
    if (!kept()) return;
    runOn(onKeptCpu ? std::vector<int>{cpu_} : allowed_);
}

}  // namespace pw
