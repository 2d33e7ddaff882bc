// The threads round the software renderer: the ones started while batch work runs, and a
// CPU kept for the game while the renderer's threads shade.
#include <gtest/gtest.h>

#include <algorithm>
#include <future>
#include <thread>
#include <vector>

#include "platform/window/thread_policy.h"

namespace pw {
namespace {

TEST(BatchThreads, ThreadsStartedMeanwhileRunAsBatchAndTheMakerGetsItsPolicyBack) {
    auto startedThreadRunsAsBatch = [] {
        std::promise<bool> seen;
        std::thread t([&seen] { seen.set_value(runsAsBatch()); });
        t.join();
        return seen.get_future().get();
    };
    if (runsAsBatch()) GTEST_SKIP() << "the tests run as batch work already";
    {
        BatchThreadsScope scope;
        if (!scope.active()) GTEST_SKIP() << "no batch policy here, or the tests run under a policy of their own";
        EXPECT_TRUE(runsAsBatch());
        EXPECT_TRUE(startedThreadRunsAsBatch());
        {
            // Nested: the outer scope's policy is the one chosen; the inner leaves it alone.
            BatchThreadsScope inner;
            EXPECT_FALSE(inner.active());
        }
        EXPECT_TRUE(runsAsBatch());
    }
    EXPECT_FALSE(runsAsBatch());
    EXPECT_FALSE(startedThreadRunsAsBatch());
}

TEST(KeptCpu, ThreadsStartedMeanwhileStayOffItAndTheMakerHoldsItThenGetsAllBack) {
    const std::vector<int> all = allowedCpus();
    if (all.size() < 2) GTEST_SKIP() << "one CPU here: none can be kept";
    auto startedThreadCpus = [] {
        std::promise<std::vector<int>> seen;
        std::thread t([&seen] { seen.set_value(allowedCpus()); });
        t.join();
        return seen.get_future().get();
    };
    {
        // Too few CPUs for the asked minimum: nothing is kept and nothing changes.
        KeptCpu none(int(all.size()) + 1);
        EXPECT_FALSE(none.kept());
        EXPECT_EQ(none.shadingThreads(), 0);
        none.startingOthers();
        none.holdThisThread(true);
        EXPECT_EQ(allowedCpus(), all);
    }
    {
        KeptCpu gone(2);
        gone.holdThisThread(true);
    }
    EXPECT_EQ(allowedCpus(), all);
    KeptCpu kept(2);
    ASSERT_TRUE(kept.kept());
    EXPECT_EQ(kept.shadingThreads(), int(all.size()) - 1);
    EXPECT_NE(std::find(all.begin(), all.end(), kept.cpu()), all.end());
    std::vector<int> others = all;
    others.erase(std::find(others.begin(), others.end(), kept.cpu()));
    kept.startingOthers();
    EXPECT_EQ(startedThreadCpus(), others);
    kept.holdThisThread(true);
    EXPECT_EQ(allowedCpus(), std::vector<int>{kept.cpu()});
    kept.holdThisThread(false);
    EXPECT_EQ(allowedCpus(), all);
    EXPECT_EQ(startedThreadCpus(), all);
}

}  // namespace
}  // namespace pw
