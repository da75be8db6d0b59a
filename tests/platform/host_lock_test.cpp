// Nesting, the deferred audio callback and mutual exclusion of the host lock.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "apu/output/audio_pull.h"
#include "platform/host_lock.h"

namespace {

// Counts callback runs across a test; SetUp sets it back to zero.
int deferred_runs = 0;
void count_run() { deferred_runs++; }

// Like the back-pressure wait: takes the lock itself, so its own outermost
// unlock would run it again without the guard.
void lock_inside_callback() {
    deferred_runs++;
    host_audio_lock();
    host_audio_unlock();
    audio_deferred_callback_run();
}

class HostLock : public ::testing::Test {
protected:
    // Creation must report 1; the calling thread's lock state is zeroed so no depth or flag leaks
    // in from an earlier test.
    void SetUp() override {
        ASSERT_EQ(host_lock_create(), 1);
        deferred_runs = 0;
        // host_thread_state() is assigned through, so it hands back this thread's state by
        // reference.
        host_thread_state() = host_thread_state_t{};
    }
    void TearDown() override {
        // The callback is cleared before the lock is destroyed so no later test inherits it.
        audio_set_deferred_callback(nullptr);
        host_thread_state() = host_thread_state_t{};
        host_lock_destroy();
    }
};

TEST_F(HostLock, DeferredCallbackRunsOnlyOnTheOutermostUnlock) {
    audio_set_deferred_callback(count_run);
    // Without this flag the outermost unlock runs nothing, as the next test shows.
    host_thread_state().frame_carries_audio = 1;
    host_audio_lock();
    host_audio_lock();
    host_audio_lock();
    EXPECT_EQ(host_thread_state().lock_depth, 3);
    host_audio_unlock();
    host_audio_unlock();
    EXPECT_EQ(deferred_runs, 0);
    host_audio_unlock();
    // Only the unlock that brings the depth from 1 to 0 runs the callback, once.
    EXPECT_EQ(deferred_runs, 1);
    EXPECT_EQ(host_thread_state().lock_depth, 0);
}

TEST_F(HostLock, NoDeferredCallbackWhenTheFrameCarriesNoAudio) {
    audio_set_deferred_callback(count_run);
    host_audio_lock();
    host_audio_unlock();
    EXPECT_EQ(deferred_runs, 0);
}

TEST_F(HostLock, DeferredCallbackDoesNotReenterItself) {
    audio_set_deferred_callback(lock_inside_callback);
    host_thread_state().frame_carries_audio = 1;
    host_audio_lock();
    host_audio_unlock();
    // One run proves the guard blocked both the callback's own outermost unlock and its explicit
    // run call.
    EXPECT_EQ(deferred_runs, 1);
    EXPECT_EQ(host_thread_state().deferred_guard, 0);
    // The guard is released afterwards: the next frame runs it again.
    host_audio_lock();
    host_audio_unlock();
    EXPECT_EQ(deferred_runs, 2);
}

// A frame with audio but no registered callback must unlock without calling anything.
TEST_F(HostLock, NoCallbackRegisteredIsFine) {
    host_thread_state().frame_carries_audio = 1;
    host_audio_lock();
    host_audio_unlock();
    EXPECT_EQ(deferred_runs, 0);
}

TEST_F(HostLock, AnotherThreadWaitsUntilTheOutermostUnlock) {
    std::atomic<bool> acquired{false};
    int other_thread_depth = -1;
    host_audio_lock();
    host_audio_lock();
    // The main thread holds the lock at depth 2; the second thread takes the underlying mutex
    // directly.
    std::thread audio_thread([&] {
        other_thread_depth = host_thread_state().lock_depth;
        host_lock_mutex_lock();
        acquired = true;
        host_lock_mutex_unlock();
    });
    // The 30 ms sleeps give the thread time to acquire if the mutex were free; after the first
    // unlock the depth is still 1, so it must still wait.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_FALSE(acquired);
    host_audio_unlock();
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_FALSE(acquired);
    host_audio_unlock();
    // Joined before the checks so the thread's writes are complete.
    audio_thread.join();
    EXPECT_TRUE(acquired);
    // Each thread starts with its own zeroed state.
    EXPECT_EQ(other_thread_depth, 0);
}

}  // namespace
