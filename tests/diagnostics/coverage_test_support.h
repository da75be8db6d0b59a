// A clean coverage capture per test: every switch variable unset, the
// capture folder inside the test's own temporary folder, state forgotten.
#pragma once
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "diagnostics/coverage/coverage_capture.h"
#include "diagnostics/coverage/coverage_session.h"
#include "platform/env.h"
#include "platform/files/file_replace.h"
#include "runtime/system/snes_init.h"
#include "tests/support/json_check.h"
#include "tests/support/test_paths.h"

inline const char* const coverage_variables[] = {
    "OSTREL_TIER2_CAPTURE", "OSTREL_TIER2",       "OSTREL_TIER2_JOURNAL", "OSTREL_TIER2_MANIFEST",
    "OSTREL_COVERAGE_DIR",  "OSTREL_TIER2_VERBOSE", "XDG_DATA_HOME",
};

class coverage_test : public ::testing::Test {
protected:
    std::string dir;
    std::string saved_home;

    void SetUp() override {
        dir = test_temp_dir("coverage");
        const char* home = platform_getenv("HOME");
        saved_home = home != nullptr ? home : "";
        for (const char* name : coverage_variables) platform_setenv(name, nullptr);
        // Whatever default root is taken, it lies inside this test's folder.
        platform_setenv("HOME", dir.c_str());
        // Files are named after the installed game: these tests run with none,
        // whatever a test before them left installed.
        snes_set_game_info(nullptr);
        forget();
    }

    void TearDown() override {
        forget();
        for (const char* name : coverage_variables) platform_setenv(name, nullptr);
        platform_setenv("HOME", saved_home.empty() ? nullptr : saved_home.c_str());
        platform_replace_file_fail_at(platform_replace_step_none);
    }

    static void forget() {
        tier2_switch_reset();
        tier2_capture_reset();
        tier2_set_entry_resolver(nullptr);
        tier2_set_flush_hook(nullptr);
    }

    static void begin(const char* rom = "ab12") { tier2_begin_session(rom, "bridge", "pd01", "lorom"); }
    static void capture_on() { tier2_set_launch(0, -1, 1); }
};

inline std::vector<std::string> file_lines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

inline json_value parse_json_or_fail(const std::string& text) {
    json_value value;
    std::string error;
    EXPECT_TRUE(json_parse(text, &value, &error)) << error << "\n" << text.substr(0, 400);
    return value;
}

inline int count_in(const std::string& text, const std::string& needle) {
    int n = 0;
    for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) n++;
    return n;
}
