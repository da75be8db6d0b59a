// host_fatal's exit path and the environment switch lookup.
#include <gtest/gtest.h>

#include <string>

#include "diagnostics/crash/crash_report.h"
#include "host/app/fatal_message_box.h"
#include "platform/crash/host_fatal.h"
#include "platform/env.h"

namespace {

// Each EXPECT_EXIT runs host_fatal in a forked child, so its exit(1) ends only that child; with
// the hooks installed the pattern wants a timestamped FATAL line first, then any text, then the
// plain Error line.
TEST(HostFatalDeathTest, RecordsPrintsAndExitsWithCodeOne) {
    host_fatal_install_hooks();
    // The box is switched off so the child prints and exits instead of opening a window.
    host_fatal_set_message_box(false);
    EXPECT_EXIT(host_fatal("unable to load rom"), ::testing::ExitedWithCode(1),
                "\\[host \\+[0-9]+\\.[0-9]{3}s\\] FATAL: unable to load rom\n(.|\n)*Error: unable to load rom\n");
    // A null message is printed as "(null)" rather than rejected.
    EXPECT_EXIT(host_fatal(nullptr), ::testing::ExitedWithCode(1), "Error: \\(null\\)\n");
}

TEST(HostFatalDeathTest, WithoutTheHostsHooksItOnlyPrintsAndExits) {
    // With both hooks null, the anchored pattern proves stderr holds the Error line and nothing
    // else: no FATAL record is written.
    host_fatal_set_hooks(nullptr, nullptr);
    EXPECT_EXIT(host_fatal("No mutex"), ::testing::ExitedWithCode(1), "^Error: No mutex\n$");
}

TEST(HostFatalDeathTest, HeadlessRunsShowNoMessageBox) {
    // Switched on, the box still stays away under a dummy video driver, so
    // the process ends instead of waiting for a click.
    host_fatal_install_hooks();
    host_fatal_set_message_box(true);
    host_fatal_set_title("Mossel's Brightvale 3");
    // The variable is set inside the death-test body, so only the forked child runs under the
    // dummy driver.
    EXPECT_EXIT(
        {
            platform_setenv("SDL_VIDEODRIVER", "dummy");
            host_fatal("No mutex");
        },
        ::testing::ExitedWithCode(1), "Error: No mutex\n");
    // Switched back off so later tests in this process never reach the box.
    host_fatal_set_message_box(false);
}

std::string fatal_text_now() {
    EXPECT_EQ(breadcrumb_lock_try(), 1);
    const char* text = fatal_text_locked();
    std::string copy = text != nullptr ? text : "<none>";
    breadcrumb_lock_release();
    return copy;
}

TEST(FatalRecord, KeepsTheLastTextCut) {
    breadcrumbs_clear();
    EXPECT_EQ(fatal_recorded(), 0);
    EXPECT_EQ(fatal_text_now(), "<none>");
    fatal_record("first");
    EXPECT_EQ(fatal_recorded(), 1);
    EXPECT_EQ(fatal_text_now(), "first");
    // Recording null stores the text "(null)" and replaces the previous record.
    fatal_record(nullptr);
    EXPECT_EQ(fatal_text_now(), "(null)");
    // 600 characters are kept as their first 511.
    std::string long_text(600, 'x');
    fatal_record(long_text.c_str());
    EXPECT_EQ(fatal_text_now(), std::string(511, 'x'));
    breadcrumbs_clear();
}

// One row of the lookup table: both variables are set or unset as given, then host_getenv must
// return expected, or null where expected is null.
struct getenv_case {
    const char* name;
    const char* prefix;         // the game's prefix; null for none
    const char* framework;      // value of OSTREL_<name>; null for unset
    const char* game;           // value of <prefix>_<name>; null for unset
    const char* expected;
};

// Names are built in a 96-byte buffer: OSTREL_ plus 88 characters is the
// longest that fits with its terminator.
const std::string fits(88, 'F');
const std::string too_long(89, 'L');

// Rows trace the order: an empty OSTREL_ value falls through to the game's ("" then "1" gives
// "1"), a set one wins ("a" over "b"), both empty give null, an empty or null prefix ignores
// GAME_SWITCH, and "0" comes back as text.
const getenv_case getenv_cases[] = {
    {"SWITCH", "GAME", "", "1", "1"},
    {"SWITCH", "GAME", "a", "b", "a"},
    {"SWITCH", "GAME", nullptr, "b", "b"},
    {"SWITCH", "GAME", "", "", nullptr},
    {"SWITCH", "GAME", nullptr, nullptr, nullptr},
    {"SWITCH", "", nullptr, "1", nullptr},
    {"SWITCH", nullptr, "0", "1", "0"},
    {"SWITCH", nullptr, nullptr, "1", nullptr},
    {fits.c_str(), nullptr, "yes", nullptr, "yes"},
    {too_long.c_str(), nullptr, "yes", nullptr, nullptr},
};

void set_or_unset(const std::string& name, const char* value) { platform_setenv(name.c_str(), value); }

TEST(HostGetenv, FrameworkPrefixThenGamePrefix) {
    for (const getenv_case& c : getenv_cases) {
        std::string framework_name = std::string("OSTREL_") + c.name;
        // With no prefix the game variable is still named GAME_<name>, so the rows with a null or
        // empty prefix prove it is never read.
        std::string game_name = std::string(c.prefix && c.prefix[0] ? c.prefix : "GAME") + "_" + c.name;
        SCOPED_TRACE(framework_name + " / " + game_name);
        set_or_unset(framework_name, c.framework);
        set_or_unset(game_name, c.game);
        // The prefix is set after the variables so this row's lookup sees exactly its own values.
        host_set_env_prefix(c.prefix);

        const char* value = host_getenv(c.name);
        if (c.expected == nullptr)
            EXPECT_EQ(value, nullptr) << value;
        else
            EXPECT_STREQ(value, c.expected);

        // Both names are unset so the next row starts with neither variable present.
        set_or_unset(framework_name, nullptr);
        set_or_unset(game_name, nullptr);
    }
    host_set_env_prefix(nullptr);
}

}  // namespace
