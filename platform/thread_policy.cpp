/*
 * Moves the calling thread to SCHED_BATCH while a BatchThreadsScope lives and puts the saved
 * policy and priority back in its destructor, which must therefore run on the thread that ran the
 * constructor.
 */
#include "platform/thread_policy.h"

#include <pthread.h>
#include <sched.h>

namespace pw {

BatchThreadsScope::BatchThreadsScope() {
#ifdef SCHED_BATCH
    sched_param p{};
    if (pthread_getschedparam(pthread_self(), &policy_, &p) != 0) return;
    // A policy someone chose on purpose (real-time, idle, batch) is theirs to keep.
    if (policy_ != SCHED_OTHER) return;
    priority_ = p.sched_priority;
    // SCHED_BATCH accepts no static priority but 0, which the zeroed struct gives.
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

}  // namespace pw
