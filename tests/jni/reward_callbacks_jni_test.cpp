// The SDK's rewarded-video callbacks, fired from a Java thread of their own.
#include <atomic>
#include <thread>

#include "bridge/kestro.h"
#include "bridge_fixture.h"
#include "shell/globals.h"

namespace {

// Fires the SDK's reward events through jvmtest and checks that they reach the listener held in
// kestroRewardListener, and nobody once it is null. The listener tallies in atomics because the
// events arrive on another thread, and it remembers the thread that constructed it, so it has to
// be built in the test body. Counts are read as soon as fireRewardCallbacks returns, which relies
// on every event having been delivered by then.
class CountingListener : public KestroRewardListener {
public:
    void onRewardAdLoaded() override { count(loaded); }
    void onRewardAdFailedToLoad() override { count(failed); }
    void onUserEarnedReward() override { count(earned); }

    std::atomic<int> loaded{0}, failed{0}, earned{0};
    std::atomic<int> onTestThread{0};
    std::thread::id testThread = std::this_thread::get_id();

private:
    void count(std::atomic<int>& c) {
        ++c;
        if (std::this_thread::get_id() == testThread) ++onTestThread;
    }
};

class RewardCallbacks : public JniBridgeTest {
protected:
    // The listeners are locals of the test bodies and already gone here, so the global pointer is
    // cleared to keep a later test from starting with a stale one.
    void TearDown() override {
        Kestro::removeKestroRewardListener();
        JniBridgeTest::TearDown();
    }
};

TEST_F(RewardCallbacks, ReachTheRegisteredListenerFromTheSdkThread) {
    CountingListener l;
    Kestro::setKestroRewardListener(&l);
    EXPECT_EQ(kestroRewardListener.load(), &l);
    // Arguments are the loaded, failed and earned counts, in that order; three different values
    // make swapped callbacks show up.
    jvmtest::fireRewardCallbacks(2, 1, 3);
    EXPECT_EQ(l.loaded, 2);
    EXPECT_EQ(l.failed, 1);
    EXPECT_EQ(l.earned, 3);
    EXPECT_EQ(l.onTestThread, 0) << "the stand-in SDK calls from its own thread";
}

TEST_F(RewardCallbacks, AfterRemovalNothingIsCalled) {
    CountingListener l;
    Kestro::setKestroRewardListener(&l);
    Kestro::removeKestroRewardListener();
    EXPECT_EQ(kestroRewardListener.load(), nullptr);
    jvmtest::fireRewardCallbacks(1, 1, 1);
    EXPECT_EQ(l.loaded + l.failed + l.earned, 0);
}

TEST_F(RewardCallbacks, WithNoListenerEverRegisteredTheCallbacksDoNothing) {
    ASSERT_EQ(kestroRewardListener.load(), nullptr);
    jvmtest::fireRewardCallbacks(3, 3, 3);
    EXPECT_FALSE(jvmtest::exceptionPending());
}

TEST_F(RewardCallbacks, ANewRegistrationReplacesTheOld) {
    CountingListener first, second;
    Kestro::setKestroRewardListener(&first);
    Kestro::setKestroRewardListener(&second);
    jvmtest::fireRewardCallbacks(1, 0, 1);
    EXPECT_EQ(first.loaded + first.earned, 0);
    EXPECT_EQ(second.loaded, 1);
    EXPECT_EQ(second.earned, 1);
}

TEST_F(RewardCallbacks, TheBaseListenerIgnoresEveryEvent) {
    KestroRewardListener base;
    Kestro::setKestroRewardListener(&base);
    jvmtest::fireRewardCallbacks(1, 1, 1);  // must simply return
    EXPECT_FALSE(jvmtest::exceptionPending());
}

}  // namespace
