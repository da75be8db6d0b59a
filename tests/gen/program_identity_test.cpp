// The program's digests: recomputed here from the source tree by a walk of
// its own, and compared with what the program module and the coverage
// capture's identity carry after the machine starts with that module.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "diagnostics/coverage/coverage_machine_hooks.h"
#include "runtime/hooks/coverage_hooks.h"
#include "runtime/recomp/compiled_entry.h"
#include "runtime/recomp/program_module.h"
#include "tests/support/sha256_hex.h"
#include "runtime/system/snes_init.h"
#include "src/gen/game_program.h"
#include "tests/diagnostics/coverage_test_support.h"
#include "tests/support/sa1_test_image.h"

namespace {

namespace fs = std::filesystem;

fs::path program_tree() { return fs::path(test_source_path("")) / ".." / "src" / "gen"; }

// Every file below the tree, as paths relative to it with '/' between
// folders, in byte order.
std::vector<std::string> tree_files() {
    std::vector<std::string> files;
    const fs::path root = program_tree();
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(root))
        if (e.is_regular_file()) files.push_back(e.path().lexically_relative(root).generic_string());
    std::sort(files.begin(), files.end());
    return files;
}

bool in_program_set(const std::string& path) {
    return path.rfind("bank", 0) == 0 ? path.find('/') != std::string::npos
                                      : path.rfind("compiled_entry_table.", 0) == 0;
}

// For each file: its path, "\n", its size in decimal, "\n", its bytes; the
// SHA-256 of the whole as lower-case hex.
std::string tree_digest(const std::vector<std::string>& files) {
    std::string stream;
    for (const std::string& path : files) {
        std::string bytes;
        EXPECT_TRUE(read_file_bytes((program_tree() / path).string(), &bytes)) << path;
        stream += path + "\n" + std::to_string(bytes.size()) + "\n" + bytes;
    }
    return sha256_hex(stream.data(), stream.size());
}

struct tree_digests {
    std::string program, generation;
};

tree_digests recomputed() {
    const std::vector<std::string> all = tree_files();
    std::vector<std::string> program;
    std::copy_if(all.begin(), all.end(), std::back_inserter(program), in_program_set);
    // The set is the bodies and the table: a walk that found neither would
    // digest nothing and still give 64 digits.
    EXPECT_GT(program.size(), 10u);
    EXPECT_NE(std::find(program.begin(), program.end(), "compiled_entry_table.cpp"), program.end());
    EXPECT_NE(std::find(program.begin(), program.end(), "bank00/reset.cpp"), program.end());
    EXPECT_EQ(std::find(program.begin(), program.end(), "game_program.cpp"), program.end());
    return {tree_digest(program), tree_digest(all)};
}

TEST(program_identity, the_module_carries_the_digests_of_the_tree_it_was_built_from) {
    const tree_digests want = recomputed();
    const program_module m = mossel3_program_module_make("");
    ASSERT_NE(m.program_digest, nullptr);
    ASSERT_NE(m.generation_digest, nullptr);
    EXPECT_EQ(std::string(m.program_digest), want.program);
    EXPECT_EQ(std::string(m.generation_digest), want.generation);
    EXPECT_NE(want.program, want.generation);
}

class program_identity_coverage : public coverage_test {
protected:
    program_module_registry saved_modules{};
    const coverage_hooks* saved_hooks = nullptr;
    void SetUp() override {
        coverage_test::SetUp();
        saved_modules = program_modules;
        program_modules = program_module_registry{};
        // The machine reaches the capture through the hooks the host installs at start-up.
        saved_hooks = machine_coverage;
        coverage_install_machine_hooks();
    }
    void TearDown() override {
        compiled_entry_unbind();
        program_modules = saved_modules;
        machine_coverage = saved_hooks;
        coverage_test::TearDown();
    }
};

TEST_F(program_identity_coverage, the_coverage_identity_names_the_program_the_machine_started_with) {
    const tree_digests want = recomputed();
    static const program_module module = mossel3_program_module_make("");
    ASSERT_EQ(program_module_register(&module), 1);
    platform_setenv("OSTREL_COVERAGE_DIR", dir.c_str());
    capture_on();
    const sa1_test_image image;
    ASSERT_NE(SnesInit(image.bytes.data(), uint32_t(image.bytes.size())), nullptr);
    testing::internal::CaptureStderr();
    tier2_checkpoint("identity");
    testing::internal::GetCapturedStderr();

    const json_value manifest = parse_json_or_fail(read_test_file(tier2_manifest_path()));
    const json_value* identity = manifest.find("identity");
    ASSERT_NE(identity, nullptr);
    ASSERT_NE(identity->find("program_digest"), nullptr);
    ASSERT_NE(identity->find("generation_digest"), nullptr);
    EXPECT_EQ(identity->find("module_id")->text, "main");
    EXPECT_EQ(identity->find("program_digest")->text, want.program);
    EXPECT_EQ(identity->find("generation_digest")->text, want.generation);
}

}  // namespace
