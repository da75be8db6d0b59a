/*
 * Resolves test inputs and outputs from folders the build passes in as MOSSEL_* macros, and reads
 * and writes whole files in binary mode. Folder creation and removal use error_code overloads, so
 * a failure there is not reported here; it shows up when the path is used.
 */
#include "tests/support/test_paths.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;

std::string test_rom_path(const std::string& kind, const std::string& name) {
    return std::string(MOSSEL_TEST_ROM_DIR) + "/" + kind + "/" + name + ".sfc";
}

std::string test_source_path(const std::string& relative) {
    return std::string(MOSSEL_TEST_SOURCE_DIR) + "/" + relative;
}

bool shared_testroms_present() {
    std::error_code ec;
    return fs::is_directory(MOSSEL_SHARED_TESTROMS_DIR, ec);
}

std::string shared_testrom_path(const std::string& relative) {
    if (!shared_testroms_present()) return "";
    // lexically_normal folds any ".." in the joined path without touching the disk.
    return (fs::path(MOSSEL_SHARED_TESTROMS_DIR) / relative).lexically_normal().string();
}

std::string test_output_dir() {
    std::error_code ec;
    fs::create_directories(MOSSEL_TEST_OUTPUT_DIR, ec);
    return MOSSEL_TEST_OUTPUT_DIR;
}

std::string test_temp_dir(const std::string& tag) {
    // The process id plus a per-process counter keeps names apart across parallel test processes
    // and repeated calls. remove_all clears a folder left by an earlier process with the same id.
    static std::atomic<unsigned> counter{0};
    fs::path dir = fs::path(test_output_dir()) /
                   (tag + "." + std::to_string(::getpid()) + "." + std::to_string(counter++));
    std::error_code ec;
    fs::remove_all(dir, ec);
    fs::create_directories(dir, ec);
    return dir.string();
}

bool read_file_bytes(const std::string& path, std::string* out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    *out = ss.str();
    return true;
}

void write_test_file(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    // The stream is checked after the write, so both an unopenable file and a short write fail the
    // test without stopping it.
    if (!out) ADD_FAILURE() << "cannot write test file " << path;
}

void write_test_file(const std::string& path, const std::vector<uint8_t>& bytes) {
    write_test_file(path, std::string(bytes.begin(), bytes.end()));
}

std::string read_test_file(const std::string& path) {
    std::string bytes;
    // The result is ignored; on failure bytes is left untouched, so an unreadable file yields "".
    read_file_bytes(path, &bytes);
    return bytes;
}
