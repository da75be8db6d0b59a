// Coverage capture only watches: the bridge cartridge with its hand-written
// bodies runs the same with capture on as off, and the manifest lists what
// fell back to the interpreter and what the interpreter ran. The machine
// reaches the capture only through the hooks it installs.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "diagnostics/coverage/coverage_capture.h"
#include "diagnostics/coverage/coverage_machine_hooks.h"
#include "diagnostics/coverage/coverage_session.h"
#include "platform/env.h"
#include "runtime/hooks/coverage_hooks.h"
#include "runtime/recomp/compiled_entry.h"
#include "runtime/system/hash.h"
#include "runtime/recomp/program_module.h"
#include "runtime/system/game_info.h"
#include "runtime/system/snes_init.h"
#include "tests/runtime/bridge/bridge_bodies.h"
#include "tests/support/json_check.h"
#include "tests/support/snes_runner.h"
#include "tests/support/test_paths.h"

namespace {

// Frame count shared by both runs and the manifest checks: chain_a's body is expected to hand
// chain_b to the interpreter 300 times, and the main line's every-8th-frame call gives 300 / 8 =
// 37 observed hits by integer division.
constexpr int passivity_frames = 300;

// Per-frame CRC32s of work RAM and of the picture, kept so two runs can be compared frame by
// frame, plus the manifest path and the tier hit count read once the frames have run.
struct run_result {
    std::vector<uint32_t> wram_crcs;
    std::vector<uint32_t> frame_crcs;
    std::string manifest;
    uint32_t tier_hits = 0;
};

// Sets up coverage, loads and binds the bridge image, installs the hand-written bodies, runs the
// frames, then checkpoints and undoes the setup in reverse order. The environment variable is
// cleared at the end so a later run or test does not inherit the folder.
run_result run_bridge(bool capture, const std::string& coverage_dir, bool installed = true) {
    run_result out;
    // Cleared before the optional install, so a run with `installed` false starts with no hook
    // left from an earlier call.
    machine_coverage = nullptr;
    if (installed) coverage_install_machine_hooks();
    platform_setenv("OSTREL_COVERAGE_DIR", coverage_dir.c_str());
    tier2_switch_reset();
    tier2_capture_reset();
    tier2_set_launch(0, -1, capture ? 1 : 0);
    snes_runner runner;
    std::string image;
    const std::string path = test_rom_path("bridge", "bridge");
    EXPECT_TRUE(read_file_bytes(path, &image));
    EXPECT_TRUE(runner.load_file(path)) << runner.error();
    // Static, so every call rebinds the same object; its hash is taken from the bytes just read,
    // so binding against that same hash is expected to match exactly one module.
    static program_module module{};
    module.module_id = "bridge-coverage";
    sha256(image.data(), image.size(), module.source_rom_sha256);
    EXPECT_EQ(compiled_entry_bind(&module, module.source_rom_sha256), 1);
    // The table first: an argument list may read `count` before the call
    // that fills it.
    uint32_t count = 0;
    const compiled_entry* table = bridge_bodies::entry_table(&count);
    compiled_entry_override_set(table, count, nullptr, 0);
    // One frame per step so each frame gets its own CRC; the picture is `width * height` pixels at
    // 4 bytes each.
    for (int i = 0; i < passivity_frames; i++) {
        runner.run_frames(1);
        out.wram_crcs.push_back(crc32(runner.wram(), snes_wram_size));
        out.frame_crcs.push_back(crc32(runner.frame(), size_t(runner_frame_width) * runner_frame_height * 4));
    }
    out.tier_hits = tier_hits;
    // The checkpoint's stderr is captured and thrown away so it stays out of the test log.
    testing::internal::CaptureStderr();
    tier2_checkpoint("unknown");
    testing::internal::GetCapturedStderr();
    // Read after the checkpoint; a run that never began a capture leaves it empty, which the
    // uninstalled test relies on.
    out.manifest = tier2_manifest_path();
    compiled_entry_override_clear();
    compiled_entry_unbind();
    tier2_switch_reset();
    tier2_capture_reset();
    platform_setenv("OSTREL_COVERAGE_DIR", nullptr);
    return out;
}

// Runs capture off and on into separate subfolders and stops at the first frame whose work RAM or
// picture differs, naming that frame. It then checks the manifest's call sites, hit counts and
// costs.
TEST(CoveragePassivity, CaptureOnRunsTheSameAsOffAndListsFallbacksAndCosts) {
    const std::string dir = test_temp_dir("coverage_passivity");
    const run_result off = run_bridge(false, dir + "/off");
    // Checked before the second run, so only the off run can have made this folder.
    EXPECT_FALSE(std::filesystem::exists(dir + "/off")) << "capture off makes no folder";
    const run_result on = run_bridge(true, dir + "/on");
    ASSERT_EQ(off.wram_crcs.size(), size_t(passivity_frames));
    for (int i = 0; i < passivity_frames; i++) {
        ASSERT_EQ(off.wram_crcs[size_t(i)], on.wram_crcs[size_t(i)]) << "work RAM, frame " << i;
        ASSERT_EQ(off.frame_crcs[size_t(i)], on.frame_crcs[size_t(i)]) << "picture, frame " << i;
    }

    json_value manifest;
    std::string error;
    ASSERT_TRUE(json_parse(read_test_file(on.manifest), &manifest, &error)) << error;
    // The main line's calls run the bodies. chain_b ($8200) has an entry
    // without bodies: chain_a's body hands it to the interpreter once per
    // frame, and the main line's own call to it every 8th frame is a call gap.
    const json_value& rows = *manifest.find("discoveries");
    bool body_to_chain_b = false;
    bool main_to_chain_b = false;
    for (const json_value& row : rows.items) {
        // Every discovery row carries a reason, and none comes from the call to chain_a, which
        // always has a body.
        EXPECT_FALSE(row.find("fallback_reason")->text.empty());
        EXPECT_NE(row.find("site_pc24")->text, "0x008010") << "the call to chain_a runs its body";
        if (row.find("target_pc24")->text != "0x008200") continue;
        EXPECT_EQ(row.find("fallback_reason")->text, "missing_exact_variant");
        if (row.find("site_pc24")->text == "0x008100") {
            EXPECT_EQ(row.find("site_kind")->text, "indirect_dispatch");
            // Once per frame: 300 completed hits.
            EXPECT_EQ(row.find("completed_hits")->number_text, std::to_string(passivity_frames));
            body_to_chain_b = true;
        } else if (row.find("site_pc24")->text == "0x008023") {
            EXPECT_EQ(row.find("site_kind")->text, "call_gap");
            // 300 / 8 rounds down to 37.
            EXPECT_EQ(row.find("observed_hits")->number_text, std::to_string(passivity_frames / 8));
            main_to_chain_b = true;
        }
    }
    EXPECT_TRUE(body_to_chain_b);
    EXPECT_TRUE(main_to_chain_b);
    // The manifest total has to match the counter the run itself read.
    EXPECT_EQ(manifest.find("total_tier_hits")->number_text, std::to_string(on.tier_hits));
    const json_value& costs = *manifest.find("costs");
    ASSERT_FALSE(costs.items.empty());
    bool chain_b_costed = false;
    for (const json_value& cost : costs.items) {
        EXPECT_EQ(cost.find("processor")->text, "snes_cpu");
        chain_b_costed |= cost.find("target_pc24")->text == "0x008200";
    }
    EXPECT_TRUE(chain_b_costed) << "the interpreted routine's first instruction is costed";
}

// The off run installs the hooks, but the on run clears `machine_coverage` and skips the install.
// Asking for capture then yields no manifest and no folder, and the whole CRC vectors still match.
TEST(CoveragePassivity, WithNoCaptureInstalledTheMachineRecordsNothing) {
    const std::string dir = test_temp_dir("coverage_uninstalled");
    const run_result off = run_bridge(false, dir + "/off");
    const run_result on = run_bridge(true, dir + "/on", false);
    EXPECT_EQ(on.manifest, "") << "no capture was begun";
    EXPECT_FALSE(std::filesystem::exists(dir + "/on"));
    EXPECT_EQ(off.wram_crcs, on.wram_crcs);
    EXPECT_EQ(off.frame_crcs, on.frame_crcs);
}

// The switch is reset before and after, so the game info's default alone decides it here and later
// tests start from the default. Dropping the game info turns it back off.
TEST(CoveragePassivity, TheGamesDefaultReachesTheSwitchThroughTheMachine) {
    coverage_install_machine_hooks();
    tier2_switch_reset();
    game_info info{};
    info.coverage_default = 1;
    snes_set_game_info(&info);
    EXPECT_EQ(tier2_enabled(), 1);
    EXPECT_EQ(tier2_capture_on, 1);
    snes_set_game_info(nullptr);
    EXPECT_EQ(tier2_enabled(), 0);
    tier2_switch_reset();
}

}  // namespace
