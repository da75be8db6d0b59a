// Expected texts kept beside the host tests, typed from the documented formats.
#pragma once
#include <string>

#include "tests/support/test_paths.h"

inline std::string golden(const char* name) {
    return read_test_file(test_source_path(std::string("host/golden/") + name));
}
