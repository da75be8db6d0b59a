// The progress-log ring, its echo on standard error, and the report identity.
#include <gtest/gtest.h>

#include <string>

#include "diagnostics/crash/crash_report.h"

namespace {

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

struct ring_case {
    int logged;
    uint32_t listed;
    int oldest;  // number of the oldest line still listed
};

TEST(Breadcrumbs, RingKeepsTheLast160InOrder) {
    const ring_case cases[] = {{5, 5, 1}, {160, 160, 1}, {200, 160, 41}};
    for (const ring_case& c : cases) {
        SCOPED_TRACE(c.logged);
        breadcrumbs_clear();
        CaptureStderr();
        for (int i = 1; i <= c.logged; i++) breadcrumb_log("line %d", i);
        GetCapturedStderr();
        // Entries are read only while the lock is held, and it is released at the end of each
        // case.
        ASSERT_EQ(breadcrumb_lock_try(), 1);
        // The write index counts every line logged, not only those kept: it reads 200 after 200
        // lines even though only 160 are listed.
        EXPECT_EQ(breadcrumb_write_index(), uint32_t(c.logged));
        uint32_t previous_t = 0;
        for (uint32_t k = 0; k < c.listed; k++) {
            const breadcrumb* entry = breadcrumb_listed(k);
            ASSERT_NE(entry, nullptr) << k;
            EXPECT_EQ(std::string(entry->msg), "line " + std::to_string(c.oldest + int(k)));
            // Times must never decrease from the oldest listed line to the newest.
            EXPECT_GE(entry->t_ms, previous_t);
            previous_t = entry->t_ms;
        }
        // Asking for the slot one past the listed count gives null.
        EXPECT_EQ(breadcrumb_listed(c.listed), nullptr);
        // The first line starts the clock.
        if (c.oldest == 1) {
            EXPECT_EQ(breadcrumb_listed(0)->t_ms, 0u);
        }
        breadcrumb_lock_release();
    }
    breadcrumbs_clear();
}

// A 300-character line is cut to 191 characters in both places. The echo also carries a "[host
// +0.000s] " prefix, because this is the first line since the clear.
TEST(Breadcrumbs, LongLinesAreCutTo191InRingAndEcho) {
    breadcrumbs_clear();
    const std::string long_line(300, 'z');
    CaptureStderr();
    breadcrumb_log("%s", long_line.c_str());
    const std::string echo = GetCapturedStderr();
    EXPECT_EQ(echo, "[host +0.000s] " + std::string(191, 'z') + "\n");
    ASSERT_EQ(breadcrumb_lock_try(), 1);
    EXPECT_EQ(std::string(breadcrumb_listed(0)->msg), std::string(191, 'z'));
    breadcrumb_lock_release();
    breadcrumbs_clear();
}

TEST(Breadcrumbs, LockStaysHeldAgainstTriesUntilReleased) {
    ASSERT_EQ(breadcrumb_lock_try(), 1);
    EXPECT_EQ(breadcrumb_lock_try(), 0);  // gives up instead of waiting
    breadcrumb_lock_release();
    EXPECT_EQ(breadcrumb_lock_try(), 1);
    breadcrumb_lock_release();
}

struct identity_step {
    const char* game;
    const char* version;
    std::string expected_game;
    std::string expected_version;
};

TEST(HostReportSet, NullLeavesAStringAndLongTextIsCut) {
    breadcrumbs_clear();
    EXPECT_STREQ(host_report_game(), "unknown");
    EXPECT_STREQ(host_report_version(), "dev");
    const std::string long_game(70, 'g');
    // The steps run in order and each one keeps the previous step's state. A null keeps the value
    // already there ("unknown", then "1.2", then "Game A"). An empty string replaces the value,
    // and a 70-character game is cut to 63.
    const identity_step steps[] = {
        {nullptr, "1.2", "unknown", "1.2"},
        {"Game A", nullptr, "Game A", "1.2"},
        {nullptr, nullptr, "Game A", "1.2"},
        {long_game.c_str(), "", std::string(63, 'g'), ""},
    };
    for (const identity_step& step : steps) {
        CaptureStderr();
        host_report_set(step.game, step.version);
        const std::string echo = GetCapturedStderr();
        EXPECT_EQ(host_report_game(), step.expected_game);
        EXPECT_EQ(host_report_version(), step.expected_version);
        // Each set call echoes one "host_report: game version" line with the values as stored.
        EXPECT_NE(echo.find("] host_report: " + step.expected_game + " " + step.expected_version + "\n"),
                  std::string::npos)
            << echo;
    }
    breadcrumbs_clear();
}

}  // namespace
