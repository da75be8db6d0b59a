// Expected texts kept beside the host tests, typed from the documented formats.
#pragma once
#include <filesystem>
#include <string>

#include "tests/support/test_paths.h"

inline std::string golden(const char* name) {
    return read_test_file((std::filesystem::path(__FILE__).parent_path() / "golden" / name).string());
}
