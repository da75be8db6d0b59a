// The capture switch: every source alone and against the others.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/diagnostics/coverage_test_support.h"

namespace {

// game_default and mod are 0 or 1, config and launch are -1 when unset, and the three strings are
// null when that variable is not set. The rows show launch beating the environment boolean, the
// environment boolean beating config and the journal path, and config beating mod and the game
// default.
struct switch_case {
    const char* what;
    int game_default, mod, config, launch;
    const char* capture;  // OSTREL_TIER2_CAPTURE, null unset
    const char* tier2;    // OSTREL_TIER2
    const char* journal;  // OSTREL_TIER2_JOURNAL
    int enabled;
    const char* source;
    bool invalid_line;
};

// Booleans are read without regard to case ("Yes", "TRUE", "off", "no", "0"). An empty
// OSTREL_TIER2_CAPTURE falls through to OSTREL_TIER2. "enabled" and "maybe" are refused with a
// line, an 8-character value is dropped with no line, and a journal value of "0" is not a path.
const switch_case switch_cases[] = {
    {"nothing set", 0, 0, -1, -1, nullptr, nullptr, nullptr, 0, "default", false},
    {"game default", 1, 0, -1, -1, nullptr, nullptr, nullptr, 1, "default", false},
    {"mod request", 0, 1, -1, -1, nullptr, nullptr, nullptr, 1, "mod", false},
    {"config off beats mod", 0, 1, 0, -1, nullptr, nullptr, nullptr, 0, "config", false},
    {"config on", 0, 0, 1, -1, nullptr, nullptr, nullptr, 1, "config", false},
    {"environment Yes beats config off", 0, 0, 0, -1, "Yes", nullptr, nullptr, 1, "environment", false},
    {"environment off beats game default", 1, 0, -1, -1, "off", nullptr, nullptr, 0, "environment", false},
    {"second name when the first is empty", 0, 0, -1, -1, "", "TRUE", nullptr, 1, "environment", false},
    {"enabled is no boolean: config stands", 0, 0, 1, -1, "enabled", nullptr, nullptr, 1, "config", true},
    {"8 characters ignored silently", 0, 0, -1, -1, "yesyesye", nullptr, nullptr, 0, "default", false},
    {"journal path turns it on", 0, 0, -1, -1, nullptr, nullptr, "j.jsonl", 1, "journal environment", false},
    {"journal 0 is no path", 0, 0, -1, -1, nullptr, nullptr, "0", 0, "default", false},
    {"environment boolean beats journal", 0, 0, -1, -1, "no", nullptr, "j.jsonl", 0, "environment", false},
    {"invalid boolean falls to journal", 0, 0, -1, -1, "maybe", nullptr, "j.jsonl", 1, "journal environment", true},
    {"launch off beats all", 1, 1, 1, 0, "yes", nullptr, "j.jsonl", 0, "launch", false},
    {"launch on", 0, 0, 0, 1, "0", nullptr, nullptr, 1, "launch", false},
};

class coverage_switch_table : public coverage_test, public ::testing::WithParamInterface<switch_case> {};

// The environment is set before any setter runs. The three setters then each re-decide the switch,
// and the mirror `tier2_capture_on` must end up equal to `tier2_enabled()`.
TEST_P(coverage_switch_table, decides_with_its_source) {
    const switch_case& c = GetParam();
    if (c.capture != nullptr) platform_setenv("OSTREL_TIER2_CAPTURE", c.capture);
    if (c.tier2 != nullptr) platform_setenv("OSTREL_TIER2", c.tier2);
    if (c.journal != nullptr) platform_setenv("OSTREL_TIER2_JOURNAL", c.journal);
    testing::internal::CaptureStderr();
    tier2_set_game_default(c.game_default);
    tier2_set_mod_request(c.mod);
    tier2_set_launch(1, c.config, c.launch);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(tier2_enabled(), c.enabled) << c.what;
    EXPECT_EQ(tier2_capture_on, c.enabled) << c.what;
    EXPECT_STREQ(tier2_source(), c.source) << c.what;
    // The launch flag reads back the first argument of `tier2_set_launch`, whatever the decision
    // was.
    EXPECT_EQ(tier2_launch_flag(), 1);
    EXPECT_EQ(err.find("invalid boolean") != std::string::npos, c.invalid_line) << c.what << ": " << err;
    if (c.invalid_line) {
        // The message repeats the refused value in lower case. A count of exactly one shows the
        // variable is read once, even though three setters ran.
        std::string lower = c.capture;
        for (char& ch : lower) ch = char(std::tolower(static_cast<unsigned char>(ch)));
        EXPECT_NE(err.find("[coverage] invalid boolean '" + lower + "'; override ignored\n"), std::string::npos);
        EXPECT_EQ(count_in(err, "invalid boolean"), 1) << "read once";
    }
}

INSTANTIATE_TEST_SUITE_P(sources, coverage_switch_table, ::testing::ValuesIn(switch_cases));

// With nothing set, none of the calls, including tick and shutdown, may create a folder or a file.
TEST_F(coverage_test, nothing_set_is_off_and_makes_no_folder) {
    EXPECT_EQ(tier2_enabled(), 0);
    EXPECT_STREQ(tier2_source(), "default");
    EXPECT_EQ(tier2_launch_flag(), 0);
    begin();
    tier2_record_site(0x8000, 0x9000, 3, 0, -1);
    tier2_cost_sample(0x8000, 3, 0, 2);
    tier2_checkpoint("Game");
    tier2_tick();
    tier2_shutdown();
    EXPECT_TRUE(std::filesystem::is_empty(dir)) << "no folder and no file";
}

// These globals record how often the hook ran and what `tier2_enabled()` returned inside it.
int flushes = 0;
int enabled_during_flush = -1;
void counting_flush() {
    flushes += 1;
    enabled_during_flush = tier2_enabled();
}

// The hook runs only on a change from on to off, and before the switch flips, so inside it capture
// still reads on. Config 0 turns capture off here.
TEST_F(coverage_test, turning_off_calls_the_flush_hook_while_capture_still_reads_on) {
    flushes = 0;
    tier2_set_flush_hook(counting_flush);
    tier2_set_mod_request(1);
    tier2_set_game_default(1);
    EXPECT_EQ(flushes, 0);
    tier2_set_mod_request(0);  // still on: the game's default
    EXPECT_EQ(flushes, 0);
    tier2_set_launch(0, 0, -1);
    EXPECT_EQ(flushes, 1);
    EXPECT_EQ(enabled_during_flush, 1);
    EXPECT_EQ(tier2_enabled(), 0);
    tier2_set_launch(0, 0, -1);
    EXPECT_EQ(flushes, 1) << "off to off flushes nothing";
}

// While capture is off, preparing prints the "disabled (default)" line and makes no folders.
TEST_F(coverage_test, a_preparation_made_while_off_is_made_again_when_capture_turns_on) {
    platform_setenv("OSTREL_COVERAGE_DIR", dir.c_str());
    begin();
    testing::internal::CaptureStderr();
    tier2_prepare("Game");
    const std::string first_id = tier2_capture_id();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("[coverage] disabled (default); export: "), std::string::npos) << err;
    EXPECT_FALSE(std::filesystem::exists(dir + "/ostrel-coverage")) << "no folders while off";
    ASSERT_NE(first_id.find("_s"), std::string::npos);

    testing::internal::CaptureStderr();
    // Turning capture on makes the next checkpoint prepare again, with a new capture id and a
    // "Game" title folder.
    tier2_set_mod_request(1);
    tier2_checkpoint("Game");
    const std::string err2 = testing::internal::GetCapturedStderr();
    EXPECT_NE(err2.find("[coverage] enabled (mod); export: "), std::string::npos) << err2;
    EXPECT_NE(std::string(tier2_capture_id()), first_id);
    EXPECT_TRUE(std::filesystem::is_directory(dir + "/ostrel-coverage/Game"));
    EXPECT_TRUE(std::filesystem::exists(tier2_manifest_path()));
}

}  // namespace

namespace {

// In "My Game! v1-2" the space and the "!" each become "_", while letters, digits and the dash
// stay. The folder and the file prefix both use the result.
TEST_F(coverage_test, the_title_folder_keeps_only_letters_digits_and_dashes) {
    platform_setenv("OSTREL_COVERAGE_DIR", dir.c_str());
    capture_on();
    begin();
    testing::internal::CaptureStderr();
    tier2_checkpoint("My Game! v1-2");
    testing::internal::GetCapturedStderr();
    const std::string manifest = tier2_manifest_path();
    EXPECT_EQ(manifest.rfind(dir + "/ostrel-coverage/My_Game__v1-2/My_Game__v1-2_", 0), 0u) << manifest;
    EXPECT_TRUE(std::filesystem::exists(manifest));
}

}  // namespace

namespace {

// The environment is read when a capture begins, so the flag is still 0 before `begin()` even with
// the variable set.
TEST_F(coverage_test, beginning_a_capture_puts_an_environment_switch_in_force) {
    platform_setenv("OSTREL_TIER2_CAPTURE", "on");
    EXPECT_EQ(tier2_capture_on, 0);
    begin();
    EXPECT_EQ(tier2_capture_on, 1) << "the hot paths see it before the first instruction";
    EXPECT_STREQ(tier2_source(), "environment");
}

}  // namespace
