// Runs a test inside a fresh folder of its own: the report and its copies
// land there, never beside the built program.
#pragma once
#include <filesystem>
#include <string>

#include "tests/support/test_paths.h"

struct temp_working_folder {
    std::filesystem::path kept;
    std::string path;

    explicit temp_working_folder(const std::string& tag)
        : kept(std::filesystem::current_path()), path(test_temp_dir(tag)) {
        std::filesystem::current_path(path);
    }
    ~temp_working_folder() { std::filesystem::current_path(kept); }
    std::string file(const std::string& name) const { return path + "/" + name; }
};
