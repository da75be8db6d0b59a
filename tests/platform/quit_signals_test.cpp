// A quit signal only sets the flag the main loop polls.
#include <gtest/gtest.h>

#include <csignal>

#include "platform/crash/quit_signals.h"

TEST(QuitSignals, HangupSetsTheFlagInsteadOfEndingTheProcess) {
    platform_quit_signals_watch();
    EXPECT_FALSE(platform_quit_signal_received());
    std::raise(SIGHUP);
    EXPECT_TRUE(platform_quit_signal_received());
    std::signal(SIGHUP, SIG_DFL);
    std::signal(SIGINT, SIG_DFL);
}
