/*
 * Checks when a launched routine runs its steps: the first inside the launch call, the later ones
 * on the following frames. Stepper writes a letter and the frame number at every step, and the
 * test compares that trace.
 */
#include <gtest/gtest.h>

#include "engine/runtime.h"

using namespace pw;

namespace {

struct Stepper : Behaviour {
    std::vector<std::string>* trace = nullptr;
    int steps = 0;
    // trace must be set before the launch, since the first step writes through it at once.
    Routine counting(double w) {
        trace->push_back("a" + std::to_string(int(runtime().time().frameCount)));
        co_await wait(w);
        trace->push_back("b" + std::to_string(int(runtime().time().frameCount)));
        co_await wait(w);
        trace->push_back("c" + std::to_string(int(runtime().time().frameCount)));
    }
};

constexpr double kDt = 1.0 / 60.0;

}  // namespace

TEST(Routines, FirstStepRunsAtLaunchAndWaitZeroResumesNextFrame) {
    Runtime rt;
    std::vector<std::string> trace;
    auto& o = rt.create("o");
    auto& s = o.addPart<Stepper>();
    s.trace = &trace;
    rt.frame(kDt);
    s.launch(s.counting(0.0));
    EXPECT_EQ(trace, (std::vector<std::string>{"a1"}));
    rt.frame(kDt);
    rt.frame(kDt);
    EXPECT_EQ(trace, (std::vector<std::string>{"a1", "b2", "c3"}));
    EXPECT_EQ(rt.routineCount(), 0u);
}
