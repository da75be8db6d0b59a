// Shared set-up for the toolchain and code-generation tests: a clean
// environment for the variables they read, restored afterwards, and small
// file helpers.
#pragma once
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "launcher/core/codegen/codegen_places.h"
#include "launcher/core/codegen/toolchain.h"
#include "platform/env.h"
#include "platform/process.h"
#include "tests/support/test_paths.h"

// Saves each listed variable and unsets every one except PATH. It also clears the code-generation
// places and the toolchain release, so every test starts from the same configuration. TearDown
// writes each saved value back, unsetting those that were unset, and clears the places and release
// again. PATH is saved but left in place, so a test that changes it gets it back.
class CodegenEnvTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"HALVEX_TOOLCHAIN_DIR", "HALVEX_TOOLCHAIN_CACHE", "HALVEX_DATA_HOME", "LOCALAPPDATA",
                                 "XDG_DATA_HOME", "HOME", "PYTHON", "CMAKE", "PATH", "OSTREL_PROJECT_ROOT",
                                 "OSTREL_BUILD_DIR", "OSTREL_FORCE_SETUP", "DISPLAY", "WAYLAND_DISPLAY"}) {
            const char* value = platform_getenv(name);
            saved_[name] = value != nullptr ? std::optional<std::string>(value) : std::nullopt;
            if (std::string(name) != "PATH") platform_setenv(name, nullptr);
        }
        codegen_set_places({});
        toolchain_set_release({});
    }
    void TearDown() override {
        for (const auto& [name, value] : saved_) platform_setenv(name.c_str(), value ? value->c_str() : nullptr);
        codegen_set_places({});
        toolchain_set_release({});
    }
    // Keyed by variable name. nullopt marks a variable that was unset, and TearDown restores it by
    // unsetting.
    std::map<std::string, std::optional<std::string>> saved_;
};

// Writes an executable file (a fake tool).
inline void write_tool(const std::string& path, const std::string& text = "#!/bin/sh\nexit 0\n") {
    // Mode 0755 makes the file executable, so it can stand in for a tool.
    write_test_file(path, text);
    chmod(path.c_str(), 0755);
}

// Runs mkdir -p, so missing parents and an existing folder are both fine. Its result is ignored.
inline void make_folder(const std::string& path) { platform_run_capture({"mkdir", "-p", path}, nullptr); }

// A pack with cmake and clang, and optionally a Python.
inline void make_pack(const std::string& folder, bool with_python = false) {
    // cmake and clang go under bin, and the optional Python under python/bin.
    make_folder(folder + "/bin");
    write_tool(folder + "/bin/cmake");
    write_tool(folder + "/bin/clang");
    if (with_python) {
        make_folder(folder + "/python/bin");
        write_tool(folder + "/python/bin/python3");
    }
}

// The real Python, for fake generators and zip building.
inline std::string real_python() {
    std::string path;
    platform_find_program("python3", &path);
    return path;
}

// Builds a zip from (name, content) pairs; a name ending in "@link" is
// stored as a symbolic link to the content.
inline void make_zip(const std::string& zip_path, const std::vector<std::pair<std::string, std::string>>& entries) {
    // Python's zipfile writes the archive. The mode in the high 16 bits of external_attr marks an
    // entry as a link (0o120777) or an executable file (0o100755). name[:-5] removes the
    // 5-character "@link".
    std::vector<std::string> argv = {real_python(), "-c",
                                     "import sys, zipfile\n"
                                     "z = zipfile.ZipFile(sys.argv[1], 'w')\n"
                                     "for i in range(2, len(sys.argv), 2):\n"
                                     "    name, data = sys.argv[i], sys.argv[i + 1]\n"
                                     "    if name.endswith('@link'):\n"
                                     "        info = zipfile.ZipInfo(name[:-5])\n"
                                     "        info.external_attr = 0o120777 << 16\n"
                                     "        z.writestr(info, data)\n"
                                     "    else:\n"
                                     "        info = zipfile.ZipInfo(name)\n"
                                     "        info.external_attr = 0o100755 << 16\n"
                                     "        z.writestr(info, data)\n"
                                     "z.close()\n",
                                     zip_path};
    // Names and contents follow the script as alternating arguments, which it reads in pairs from
    // index 2.
    for (const auto& [name, content] : entries) {
        argv.push_back(name);
        argv.push_back(content);
    }
    std::string error;
    // ASSERT_EQ in a void helper ends only the helper on failure, and the calling test goes on.
    ASSERT_EQ(platform_run_capture(argv, nullptr, &error), 0) << error;
}

// True whenever stat succeeds, for a folder as well as a file.
inline bool file_exists(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0;
}
