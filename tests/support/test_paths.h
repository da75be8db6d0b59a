// Where tests find their inputs and put their outputs.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// build/tests/roms/<kind>/<name>.sfc, assembled from tests/roms by the build.
std::string test_rom_path(const std::string& kind, const std::string& name);
// ../shared/testroms/<relative>; "" when the shared folder is absent.
std::string shared_testrom_path(const std::string& relative);
bool shared_testroms_present();
// A file kept beside the tests' sources: tests/<relative>.
std::string test_source_path(const std::string& relative);
// A folder for files tests write (diff images, temporary files); created on use.
std::string test_output_dir();
// A fresh empty folder under the output folder, unique per call.
std::string test_temp_dir(const std::string& tag);
bool read_file_bytes(const std::string& path, std::string* out);
// Writes a test's input file; a failure fails the running test.
void write_test_file(const std::string& path, const std::string& bytes);
void write_test_file(const std::string& path, const std::vector<uint8_t>& bytes);
// A file's bytes, or "" when it cannot be read.
std::string read_test_file(const std::string& path);

// In a test body: skip with a clear message when ../shared/testroms is absent.
#define REQUIRE_SHARED_TESTROMS()                                                   \
    do {                                                                            \
        if (!shared_testroms_present())                                             \
            GTEST_SKIP() << "../shared/testroms is absent: hardware test ROMs skipped"; \
    } while (0)
