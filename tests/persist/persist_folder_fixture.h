// Runs a test inside a fresh temporary folder, so the relative saves folder
// and its files never land beside the built program.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/files/file_replace.h"
#include "tests/support/test_paths.h"

class persist_folder_test : public testing::Test {
protected:
    std::filesystem::path previous;
    std::string folder;

    void SetUp() override {
        previous = std::filesystem::current_path();
        folder = test_temp_dir("persist");
        std::filesystem::current_path(folder);
    }
    void TearDown() override {
        platform_replace_file_fail_at(platform_replace_step_none);
        platform_files_fake_disk(-1, true);
        std::filesystem::current_path(previous);
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    static bool exists(const std::string& path) { return std::filesystem::exists(path); }
    // Names in saves/ that contain ".tmp": a replacement left one behind.
    static int temporaries() {
        int count = 0;
        std::error_code ignored;
        for (const auto& entry : std::filesystem::directory_iterator("saves", ignored))
            if (entry.path().filename().string().find(".tmp") != std::string::npos) count += 1;
        return count;
    }
};
